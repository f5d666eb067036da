#include "standin/StandInObjects.h"
#include "automation/ColorHolder.h"
#include "automation/HostResult.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "automation/ColorOperations.h"
#include "automation/HostInterfaces.h"
#include "automation/RoleObject.h"

namespace tintwick {
namespace {

constexpr std::u16string_view kGoneReason = kHostGoneReason;

// Counts the object among the host's live automation objects for as long as
// it exists.
class LiveToken {
  public:
    explicit LiveToken(std::weak_ptr<DrawingHost> host) : host_(std::move(host)) {
        if (auto h = host_.lock()) {
            h->objectCreated();
        }
    }
    ~LiveToken() {
        if (auto h = host_.lock()) {
            h->objectReleased();
        }
    }
    LiveToken(const LiveToken&) = delete;
    LiveToken& operator=(const LiveToken&) = delete;

  private:
    std::weak_ptr<DrawingHost> host_;
};

HostFailure Failure(std::u16string_view object, std::u16string_view operation, Route route,
                    std::u16string reason, bool gone = false) {
    return HostFailure{
        {std::u16string(object), std::u16string(operation), route}, std::move(reason), gone};
}

class StandInObject : public RoleObject {
  protected:
    StandInObject(std::weak_ptr<DrawingHost> host, const Guid& interfaceId,
                  std::u16string_view role)
        : RoleObject(interfaceId, role), host_(host), token_(host) {}

    bool reachable() const override { return !host_.expired(); }
    std::u16string_view goneReason() const override { return kGoneReason; }

    HostResult<std::shared_ptr<DrawingHost>> lockHost(std::u16string_view operation,
                                                      Route route) const {
        if (auto host = host_.lock()) {
            return host;
        }
        return gone(operation, route);
    }

    const std::weak_ptr<DrawingHost>& host() const { return host_; }

  private:
    std::weak_ptr<DrawingHost> host_;
    LiveToken token_;
};

// Where an object bound to a document (and maybe a shape) finds its data.
struct Access {
    std::shared_ptr<DrawingHost> host;  // kept alive for the duration of one call
    DrawingDocument* document = nullptr;
    const Shape* shape = nullptr;
};

class DocumentBound : public StandInObject {
  protected:
    DocumentBound(std::weak_ptr<DrawingHost> host, const Guid& interfaceId,
                  std::u16string_view role, DocumentId document, ShapeId shape = 0)
        : StandInObject(std::move(host), interfaceId, role), document_(document), shape_(shape) {}

    HostResult<Access> access(std::u16string_view operation, Route route) const {
        HostResult<std::shared_ptr<DrawingHost>> host = lockHost(operation, route);
        TINTWICK_RETURN_IF_FAILED(host);
        Access result{std::move(host).value()};
        result.document = result.host->document(document_);
        if (!result.document) {
            return fail(operation, route, u"the document has been closed.");
        }
        if (shape_ != 0) {
            result.shape = result.document->shape(shape_);
            if (!result.shape) {
                return fail(operation, route, u"the shape no longer exists.");
            }
        }
        return result;
    }

    DocumentId documentId() const { return document_; }
    ShapeId shapeId() const { return shape_; }

  private:
    DocumentId document_;
    ShapeId shape_;
};

// A colour: free (the client's own, like the working colour), or bound to
// the uniform colour of a shape's fill or to its outline colour. Writing a
// bound colour makes the shape show it: the fill becomes uniform, a shape
// without outline gets a solid one.
class StandInColor final : public DocumentBound, public ColorOperations {
  public:
    enum class Binding { Free, Fill, Outline };

    StandInColor(std::weak_ptr<DrawingHost> host, HostColor value)
        : DocumentBound(std::move(host), kColorInterface, u"color", 0), value_(value) {}
    StandInColor(std::weak_ptr<DrawingHost> host, DocumentId document, ShapeId shape,
                 Binding binding)
        : DocumentBound(std::move(host), kColorInterface, u"color", document, shape),
          binding_(binding) {}

  protected:
    HostResult<HostColor> readColor(std::u16string_view operation) override {
        if (binding_ == Binding::Free) {
            if (!host().lock()) {
                return gone(operation, Route::Typed);
            }
            return value_;
        }
        HostResult<Access> a = access(operation, Route::Typed);
        TINTWICK_RETURN_IF_FAILED(a);
        return binding_ == Binding::Fill ? a.value().shape->fill.color
                                         : a.value().shape->outline.color;
    }

    HostFailure colorFailure(std::u16string_view operation, Route route,
                             std::u16string reason) const override {
        return fail(operation, route, std::move(reason));
    }
    bool sameHost(const ColorOperations& other) const override {
        return dynamic_cast<const StandInColor*>(&other) != nullptr;
    }

    HostResult<Variant> invokeMember(std::u16string_view member,
                                     std::span<Argument> arguments) override {
        if (member != u"CopyAssign") {
            return unknownMember(member);
        }
        return copyAssign(member, arguments);
    }

    HostStatus writeColor(const HostColor& value, std::u16string_view operation,
                          Route route) override {
        if (binding_ == Binding::Free) {
            if (!host().lock()) {
                return gone(operation, route);
            }
            value_ = value;
            return {};
        }
        HostResult<Access> a = access(operation, route);
        TINTWICK_RETURN_IF_FAILED(a);
        const Shape& shape = *a.value().shape;
        if (binding_ == Binding::Fill) {
            ShapeFill fill = shape.fill;
            fill.color = value;
            fill.kind = kFillUniform;
            a.value().document->setFill(shape.id, fill);
        } else {
            ShapeOutline outline = shape.outline;
            outline.color = value;
            if (outline.kind == kOutlineNone) {
                outline.kind = kOutlineSolid;
            }
            if (!(outline.width > 0)) {
                outline.width = kDefaultOutlineWidth;
            }
            a.value().document->setOutline(shape.id, outline);
        }
        return {};
    }

    Binding binding_ = Binding::Free;
    HostColor value_;
};

// A shape's fill or outline: its kind and its colour, on the typed route and
// by name ("Type" and the colour's member name).
class StandInColourHolder : public ColorHolder<DocumentBound> {
  protected:
    StandInColourHolder(std::weak_ptr<DrawingHost> host, const Guid& interfaceId,
                        std::u16string_view role, DocumentId document, ShapeId shape,
                        StandInColor::Binding binding, std::u16string_view colourMember)
        : ColorHolder(colourMember, std::move(host), interfaceId, role, document, shape),
          binding_(binding) {}

    HostResult<std::int32_t> kind(std::u16string_view operation, Route route) override {
        HostResult<Access> a = access(operation, route);
        TINTWICK_RETURN_IF_FAILED(a);
        const Shape& shape = *a.value().shape;
        return binding_ == StandInColor::Binding::Fill ? shape.fill.kind : shape.outline.kind;
    }

    HostResult<std::shared_ptr<ColorInterface>> colour(std::u16string_view operation,
                                                       Route route) override {
        HostResult<Access> a = access(operation, route);
        TINTWICK_RETURN_IF_FAILED(a);
        return std::shared_ptr<ColorInterface>(
            std::make_shared<StandInColor>(host(), documentId(), shapeId(), binding_));
    }

  private:
    StandInColor::Binding binding_;
};

class StandInFill final : public StandInColourHolder, public FillInterface {
  public:
    StandInFill(std::weak_ptr<DrawingHost> host, DocumentId document, ShapeId shape)
        : StandInColourHolder(std::move(host), kFillInterface, u"fill", document, shape,
                              StandInColor::Binding::Fill, u"UniformColor") {}

    HostResult<std::int32_t> FillKind() override { return kind(u"FillKind", Route::Typed); }
    HostResult<std::shared_ptr<ColorInterface>> FillColor() override {
        return colour(u"FillColor", Route::Typed);
    }
};

class StandInOutline final : public StandInColourHolder, public OutlineInterface {
  public:
    StandInOutline(std::weak_ptr<DrawingHost> host, DocumentId document, ShapeId shape)
        : StandInColourHolder(std::move(host), kOutlineInterface, u"outline", document, shape,
                              StandInColor::Binding::Outline, u"Color") {}

    HostResult<std::int32_t> OutlineKind() override { return kind(u"OutlineKind", Route::Typed); }
    HostResult<std::shared_ptr<ColorInterface>> OutlineColor() override {
        return colour(u"OutlineColor", Route::Typed);
    }
};

class StandInShape final : public DocumentBound, public ShapeInterface {
  public:
    StandInShape(std::weak_ptr<DrawingHost> host, DocumentId document, ShapeId shape)
        : DocumentBound(std::move(host), kShapeInterface, u"shape", document, shape) {}

    HostResult<std::shared_ptr<FillInterface>> ShapeFill() override {
        HostResult<Access> a = access(u"ShapeFill", Route::Typed);
        TINTWICK_RETURN_IF_FAILED(a);
        return std::shared_ptr<FillInterface>(
            std::make_shared<StandInFill>(host(), documentId(), shapeId()));
    }

    HostResult<std::shared_ptr<OutlineInterface>> ShapeOutline() override {
        HostResult<Access> a = access(u"ShapeOutline", Route::Typed);
        TINTWICK_RETURN_IF_FAILED(a);
        return std::shared_ptr<OutlineInterface>(
            std::make_shared<StandInOutline>(host(), documentId(), shapeId()));
    }

  protected:
    HostResult<Variant> invokeMember(std::u16string_view member,
                                     std::span<Argument> arguments) override {
        if (member != u"Fill" && member != u"Outline") {
            return unknownMember(member);
        }
        if (!arguments.empty()) {
            return noArgument(member);
        }
        HostResult<Access> a = access(member, Route::ByName);
        TINTWICK_RETURN_IF_FAILED(a);
        if (member == u"Fill") {
            return Variant(
                ObjectRef(std::make_shared<StandInFill>(host(), documentId(), shapeId())));
        }
        return Variant(
            ObjectRef(std::make_shared<StandInOutline>(host(), documentId(), shapeId())));
    }
};

using ShapeList = std::shared_ptr<const std::vector<ShapeId>>;

class StandInEnumerator final : public Enumerator {
  public:
    StandInEnumerator(std::weak_ptr<DrawingHost> host, DocumentId document, ShapeList shapes)
        : host_(host), token_(host), document_(document), shapes_(std::move(shapes)) {}

    HostResult<std::optional<Variant>> Next() override {
        if (!host_.lock()) {
            return Failure(u"enumerator", u"Next", Route::Enumeration, std::u16string(kGoneReason),
                           true);
        }
        if (position_ >= shapes_->size()) {
            return std::optional<Variant>();
        }
        const ShapeId id = (*shapes_)[position_++];
        return std::optional<Variant>(
            Variant(ObjectRef(std::make_shared<StandInShape>(host_, document_, id))));
    }

  private:
    std::weak_ptr<DrawingHost> host_;
    LiveToken token_;
    DocumentId document_;
    ShapeList shapes_;
    std::size_t position_ = 0;
};

// The selected shapes as they were when the collection was asked for.
class StandInSelection final : public DocumentBound, public ShapeCollectionInterface {
  public:
    StandInSelection(std::weak_ptr<DrawingHost> host, DocumentId document, ShapeList shapes)
        : DocumentBound(std::move(host), kShapeCollectionInterface, u"selected shapes", document),
          shapes_(std::move(shapes)) {}

    HostResult<std::int32_t> ShapeCount() override {
        HostResult<Access> a = access(u"ShapeCount", Route::Typed);
        TINTWICK_RETURN_IF_FAILED(a);
        constexpr std::size_t kMax = 0x7FFFFFFF;
        return static_cast<std::int32_t>(std::min(shapes_->size(), kMax));
    }

    HostResult<std::shared_ptr<Enumerator>> newEnum() override {
        HostResult<Access> a = access(u"NewEnum", Route::Enumeration);
        TINTWICK_RETURN_IF_FAILED(a);
        return std::shared_ptr<Enumerator>(
            std::make_shared<StandInEnumerator>(host(), documentId(), shapes_));
    }

  private:
    ShapeList shapes_;
};

class StandInDocument final : public DocumentBound, public DocumentInterface {
  public:
    StandInDocument(std::weak_ptr<DrawingHost> host, DocumentId document)
        : DocumentBound(std::move(host), kDocumentInterface, u"document", document) {}

    HostResult<std::shared_ptr<ShapeCollectionInterface>> SelectedShapes() override {
        HostResult<Access> a = access(u"SelectedShapes", Route::Typed);
        TINTWICK_RETURN_IF_FAILED(a);
        auto shapes = std::make_shared<const std::vector<ShapeId>>(a.value().document->selection());
        return std::shared_ptr<ShapeCollectionInterface>(
            std::make_shared<StandInSelection>(host(), documentId(), std::move(shapes)));
    }

    // The first selected shape in document order: the one the set path also
    // writes first.
    HostResult<std::shared_ptr<ShapeInterface>> SelectionShape() override {
        HostResult<Access> a = access(u"SelectionShape", Route::Typed);
        TINTWICK_RETURN_IF_FAILED(a);
        const std::vector<ShapeId> selection = a.value().document->selection();
        if (selection.empty()) {
            return fail(u"SelectionShape", Route::Typed, std::u16string(kNothingSelectedReason));
        }
        return std::shared_ptr<ShapeInterface>(
            std::make_shared<StandInShape>(host(), documentId(), selection.front()));
    }
};

class StandInApplication final : public StandInObject, public ApplicationInterface {
  public:
    explicit StandInApplication(std::weak_ptr<DrawingHost> host)
        : StandInObject(std::move(host), kApplicationInterface, u"application") {}

    // The switch makes the application window visible.
    HostStatus StartSwitch(bool on) override {
        HostResult<std::shared_ptr<DrawingHost>> h = lockHost(u"StartSwitch", Route::Typed);
        TINTWICK_RETURN_IF_FAILED(h);
        h.value()->setVisible(on);
        return {};
    }

    HostResult<ObjectRef> CurrentDocument() override {
        HostResult<std::shared_ptr<DrawingHost>> h = lockHost(u"CurrentDocument", Route::Typed);
        TINTWICK_RETURN_IF_FAILED(h);
        DrawingDocument* document = h.value()->currentDocument();
        if (!document) {
            return fail(u"CurrentDocument", Route::Typed,
                        u"the drawing application has no open document.");
        }
        return ObjectRef(std::make_shared<StandInDocument>(host(), document->id()));
    }
};

}  // namespace

std::shared_ptr<HostObject> MakeStandInApplication(const std::shared_ptr<DrawingHost>& host) {
    return std::make_shared<StandInApplication>(host);
}

std::shared_ptr<HostObject> MakeStandInColor(const std::shared_ptr<DrawingHost>& host) {
    return std::make_shared<StandInColor>(host, host->freshColor());
}

}  // namespace tintwick
