/*
 * Keeps the shapes in a vector, a map from each id to its position there, and a set of the
 * selected ids. The setters find a shape through the map, store a value only if it differs and
 * then call the notifier within the same call. Adding and removing shapes must keep the map in
 * step with the vector, and a removed shape must leave the selection too.
 */
#include "standin/DrawingDocument.h"

#include <algorithm>
#include <utility>

namespace tintwick {

DrawingDocument::DrawingDocument(DocumentId id, std::u16string name, Notifier notify)
    : id_(id), name_(std::move(name)), notify_(std::move(notify)) {}

// Null for an unknown id. The pointer leads into the vector, so adding or removing a shape may
// leave it dangling.
const Shape* DrawingDocument::shape(ShapeId id) const {
    const auto it = index_.find(id);
    return it == index_.end() ? nullptr : &shapes_[it->second];
}

Shape* DrawingDocument::find(ShapeId id) {
    const auto it = index_.find(id);
    return it == index_.end() ? nullptr : &shapes_[it->second];
}

void DrawingDocument::notify(HostChange::Kind kind, ShapeId shape) {
    if (notify_) {
        notify_(HostChange{kind, id_, shape});
    }
}

ShapeId DrawingDocument::addShape(Shape shape) {
    shape.id = nextId_++;
    // Must come before push_back: the size before it is the new shape's position, 2 when there are
    // two shapes already.
    index_.emplace(shape.id, shapes_.size());
    shapes_.push_back(std::move(shape));
    notify(HostChange::Kind::ShapeAdded, shapes_.back().id);
    return shapes_.back().id;
}

bool DrawingDocument::removeShape(ShapeId id) {
    const auto it = index_.find(id);
    if (it == index_.end()) {
        return false;
    }
    const std::size_t position = it->second;
    shapes_.erase(shapes_.begin() + static_cast<std::ptrdiff_t>(position));
    index_.erase(it);
    // The shapes behind the gap have moved down by one. Removing B from A, B, C, D puts C at 1 and
    // D at 2, and their entries must follow.
    for (std::size_t i = position; i < shapes_.size(); ++i) {
        index_[shapes_[i].id] = i;
    }
    // Deselected before the first notification, so that a listener does not find the removed id
    // still selected.
    const bool wasSelected = selected_.erase(id) != 0;
    notify(HostChange::Kind::ShapeRemoved, id);
    if (wasSelected) {
        notify(HostChange::Kind::SelectionChanged);
    }
    return true;
}

bool DrawingDocument::setFill(ShapeId id, const ShapeFill& fill) {
    Shape* s = find(id);
    if (!s) {
        return false;
    }
    if (!(s->fill == fill)) {
        s->fill = fill;
        notify(HostChange::Kind::ShapeChanged, id);
    }
    // True says that the shape exists, not that it changed.
    return true;
}

bool DrawingDocument::setOutline(ShapeId id, const ShapeOutline& outline) {
    Shape* s = find(id);
    if (!s) {
        return false;
    }
    if (!(s->outline == outline)) {
        s->outline = outline;
        notify(HostChange::Kind::ShapeChanged, id);
    }
    return true;
}

bool DrawingDocument::setName(ShapeId id, std::u16string name) {
    Shape* s = find(id);
    if (!s) {
        return false;
    }
    if (s->name != name) {
        s->name = std::move(name);
        notify(HostChange::Kind::ShapeChanged, id);
    }
    return true;
}

bool DrawingDocument::setBounds(ShapeId id, const ShapeBounds& bounds) {
    Shape* s = find(id);
    if (!s) {
        return false;
    }
    if (!(s->bounds == bounds)) {
        s->bounds = bounds;
        notify(HostChange::Kind::ShapeChanged, id);
    }
    return true;
}

std::vector<ShapeId> DrawingDocument::selection() const {
    std::vector<ShapeId> ids;
    ids.reserve(selected_.size());
    if (selected_.empty()) {
        return ids;
    }
    // Goes through the shapes, not the set, because the set has no order of its own.
    for (const Shape& s : shapes_) {
        if (selected_.count(s.id) != 0) {
            ids.push_back(s.id);
        }
    }
    return ids;
}

void DrawingDocument::setSelection(std::span<const ShapeId> ids) {
    // A set, so duplicates fall together: 3, 3 and an unknown 9 become {3}, and nothing is
    // reported if just 3 was selected before.
    std::unordered_set<ShapeId> next;
    for (ShapeId id : ids) {
        if (index_.count(id) != 0) {
            next.insert(id);
        }
    }
    if (next != selected_) {
        selected_ = std::move(next);
        notify(HostChange::Kind::SelectionChanged);
    }
}

bool DrawingDocument::addToSelection(ShapeId id) {
    if (index_.count(id) == 0) {
        return false;
    }
    // insert() tells whether the id was new; one already selected gives true without a report.
    if (selected_.insert(id).second) {
        notify(HostChange::Kind::SelectionChanged);
    }
    return true;
}

bool DrawingDocument::removeFromSelection(ShapeId id) {
    if (selected_.erase(id) == 0) {
        return false;
    }
    notify(HostChange::Kind::SelectionChanged);
    return true;
}

void DrawingDocument::clearSelection() {
    if (!selected_.empty()) {
        selected_.clear();
        notify(HostChange::Kind::SelectionChanged);
    }
}

void DrawingDocument::selectAll() {
    std::vector<ShapeId> all;
    all.reserve(shapes_.size());
    for (const Shape& s : shapes_) {
        all.push_back(s.id);
    }
    // Through setSelection(), so there is one report for the whole change, or none if all were
    // selected already.
    setSelection(all);
}

}  // namespace tintwick
