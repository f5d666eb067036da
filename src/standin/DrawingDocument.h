#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "standin/DrawingShape.h"
#include "standin/HostChange.h"

namespace tintwick {

// One document of the stand-in drawing host: shapes in document order (back
// to front, the order they are drawn and enumerated in) and a selection.
// Every change is reported through the notifier it was made with.
class DrawingDocument {
  public:
    using Notifier = std::function<void(const HostChange&)>;

    DrawingDocument(DocumentId id, std::u16string name, Notifier notify);
    DrawingDocument(const DrawingDocument&) = delete;
    DrawingDocument& operator=(const DrawingDocument&) = delete;

    DocumentId id() const { return id_; }
    const std::u16string& name() const { return name_; }

    const std::vector<Shape>& shapes() const { return shapes_; }
    const Shape* shape(ShapeId id) const;

    // Puts the shape in front of all others and gives it a new id (the id
    // passed in is ignored).
    ShapeId addShape(Shape shape);
    bool removeShape(ShapeId id);

    // False for an unknown shape. Report a change only when something changed.
    bool setFill(ShapeId id, const ShapeFill& fill);
    bool setOutline(ShapeId id, const ShapeOutline& outline);
    bool setName(ShapeId id, std::u16string name);
    bool setBounds(ShapeId id, const ShapeBounds& bounds);

    // The selected shapes in document order.
    std::vector<ShapeId> selection() const;
    std::size_t selectionSize() const { return selected_.size(); }
    bool isSelected(ShapeId id) const { return selected_.count(id) != 0; }
    // Unknown ids are ignored.
    void setSelection(std::span<const ShapeId> ids);
    bool addToSelection(ShapeId id);
    bool removeFromSelection(ShapeId id);
    void clearSelection();
    void selectAll();

  private:
    Shape* find(ShapeId id);
    void notify(HostChange::Kind kind, ShapeId shape = 0);

    DocumentId id_;
    std::u16string name_;
    Notifier notify_;
    ShapeId nextId_ = 1;
    std::vector<Shape> shapes_;
    std::unordered_map<ShapeId, std::size_t> index_;
    std::unordered_set<ShapeId> selected_;
};

}  // namespace tintwick
