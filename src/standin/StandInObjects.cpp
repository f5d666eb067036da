/*
 * Puts the backend interfaces of the automation objects on top of a DrawingHost. The application's
 * backend leads to the current document, that to a selection, and that to single shapes. These
 * views keep a weak host and ids, not pointers, and look their data up when called, so a document
 * closed or a shape removed in between gives a failure with a reason. Colours are written through
 * the document's setters, which also report the change to the host's listeners.
 */
#include "standin/StandInObjects.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "automation/HostModel.h"
#include "automation/HostReasons.h"

namespace tintwick {
namespace {

// Where a step bound to a document (and maybe a shape) finds its data.
struct Access {
    std::shared_ptr<DrawingHost> host;  // kept alive for the duration of one call
    // Both pointers belong to the host's data: use them within the call only, and `shape` only
    // until shapes are added or removed.
    DrawingDocument* document = nullptr;
    const Shape* shape = nullptr;
};

// Looks up host, document and shape in that order and fails at the first one missing. A shape of 0
// asks for the document alone; real shape ids start at 1.
HostResult<Access> Reach(const std::weak_ptr<DrawingHost>& weakHost, DocumentId document,
                         ShapeId shape = 0) {
    Access result{weakHost.lock()};
    if (!result.host) {
        // Here and in StandInBackend, the loss of the host is the one failure made with `true`; a
        // missing document or shape leaves that argument out.
        return BackendFailure(std::u16string(kHostGoneReason), true);
    }
    result.document = result.host->document(document);
    if (!result.document) {
        return BackendFailure(u"the document has been closed.");
    }
    if (shape != 0) {
        result.shape = result.document->shape(shape);
        if (!result.shape) {
            return BackendFailure(u"the shape no longer exists.");
        }
    }
    return result;
}

// Writing a shape's colour makes the shape show it: the fill becomes
// uniform, a shape without outline gets a solid one.
class StandInShape final : public BackendShape {
  public:
    StandInShape(std::weak_ptr<DrawingHost> host, DocumentId document, ShapeId shape)
        : host_(std::move(host)), document_(document), shape_(shape) {}

    // Does the lookup and drops what it found: success says that the shape was there at this
    // moment.
    HostStatus reach() override {
        HostResult<Access> a = Reach(host_, document_, shape_);
        TINTWICK_RETURN_IF_FAILED(a);
        return {};
    }

    HostResult<std::int32_t> kind(ShapePart part) override {
        HostResult<Access> a = Reach(host_, document_, shape_);
        TINTWICK_RETURN_IF_FAILED(a);
        const Shape& shape = *a.value().shape;
        // The number has to be read together with the part: 1 is a uniform fill but a solid
        // outline.
        return part == ShapePart::Fill ? shape.fill.kind : shape.outline.kind;
    }

    HostResult<HostColor> readColor(ShapePart part) override {
        HostResult<Access> a = Reach(host_, document_, shape_);
        TINTWICK_RETURN_IF_FAILED(a);
        const Shape& shape = *a.value().shape;
        // The stored colour, whether it shows or not: a fountain fill gives the uniform colour it
        // keeps. kind() tells which case it is.
        return part == ShapePart::Fill ? shape.fill.color : shape.outline.color;
    }

    HostStatus writeColor(ShapePart part, const HostColor& value) override {
        HostResult<Access> a = Reach(host_, document_, shape_);
        TINTWICK_RETURN_IF_FAILED(a);
        const Shape& shape = *a.value().shape;
        if (part == ShapePart::Fill) {
            // Changed in a copy, since the setter compares it with the stored fill to decide
            // whether to report. The copy also carries the fountain colours over unchanged.
            ShapeFill fill = shape.fill;
            fill.color = value;
            fill.kind = kFillUniform;
            // The result can be ignored: false would mean an unknown shape, and Reach() has just
            // found it.
            a.value().document->setFill(shape.id, fill);
        } else {
            ShapeOutline outline = shape.outline;
            outline.color = value;
            if (outline.kind == kOutlineNone) {
                outline.kind = kOutlineSolid;
            }
            // Written as a negation so that NaN is caught along with zero and negative widths. A
            // width of 0 becomes 1.0, while 2.5 stays.
            if (!(outline.width > 0)) {
                outline.width = kDefaultOutlineWidth;
            }
            a.value().document->setOutline(shape.id, outline);
        }
        return {};
    }

  private:
    std::weak_ptr<DrawingHost> host_;
    DocumentId document_;
    ShapeId shape_;
};

// The selected shapes as they were when the selection was asked for.
class StandInSelection final : public BackendSelection {
  public:
    StandInSelection(std::weak_ptr<DrawingHost> host, DocumentId document,
                     std::vector<ShapeId> shapes)
        : host_(std::move(host)), document_(document), shapes_(std::move(shapes)) {}

    HostResult<std::int32_t> count() override {
        // Checks the document only. Shapes removed since the selection was taken still count, so
        // the indices stay the same.
        HostResult<Access> a = Reach(host_, document_);
        TINTWICK_RETURN_IF_FAILED(a);
        constexpr std::size_t kMax = 0x7FFFFFFF;
        // Capped at the largest std::int32_t, so that the cast cannot turn a huge size negative.
        return static_cast<std::int32_t>(std::min(shapes_.size(), kMax));
    }

    // The index must be from 0 to count() - 1, as it is used unchecked. A shape that has been
    // removed still gets an object here; that object's own calls then fail.
    HostResult<std::shared_ptr<BackendShape>> shape(std::int32_t index) override {
        return std::shared_ptr<BackendShape>(
            std::make_shared<StandInShape>(host_, document_, shapes_[std::size_t(index)]));
    }

  private:
    std::weak_ptr<DrawingHost> host_;
    DocumentId document_;
    std::vector<ShapeId> shapes_;
};

class StandInDocument final : public BackendDocument {
  public:
    StandInDocument(std::weak_ptr<DrawingHost> host, DocumentId document)
        : host_(std::move(host)), document_(document) {}

    HostResult<std::shared_ptr<BackendSelection>> selection() override {
        HostResult<Access> a = Reach(host_, document_);
        TINTWICK_RETURN_IF_FAILED(a);
        // Copies the ids as they are now, in document order; a later change of selection needs a
        // new call to be seen.
        return std::shared_ptr<BackendSelection>(
            std::make_shared<StandInSelection>(host_, document_, a.value().document->selection()));
    }

  private:
    std::weak_ptr<DrawingHost> host_;
    DocumentId document_;
};

// The stand-in as the automation objects see it: a view onto the
// DrawingHost, which it holds weakly.
class StandInBackend final : public HostBackend {
  public:
    explicit StandInBackend(std::weak_ptr<DrawingHost> host) : host_(std::move(host)) {}

    bool alive() const override { return !host_.expired(); }
    std::u16string_view goneReason() const override { return kHostGoneReason; }
    void objectCreated() override {
        if (auto host = host_.lock()) {
            host->objectCreated();
        }
    }
    void objectReleased() override {
        // Automation objects may outlive the host; a release after its end has no count left to
        // lower.
        if (auto host = host_.lock()) {
            host->objectReleased();
        }
    }
    bool sameHost(const HostBackend& other) const override {
        return dynamic_cast<const StandInBackend*>(&other) != nullptr;
    }

    // The switch makes the application window visible.
    HostStatus startSwitch(bool on) override {
        // Held through setVisible(), which runs the listeners: if one of them drops the last other
        // owner, the host still lasts until the call is done.
        const std::shared_ptr<DrawingHost> host = host_.lock();
        if (!host) {
            return BackendFailure(std::u16string(kHostGoneReason), true);
        }
        host->setVisible(on);
        return {};
    }

    HostResult<std::shared_ptr<BackendDocument>> currentDocument() override {
        const std::shared_ptr<DrawingHost> host = host_.lock();
        if (!host) {
            return BackendFailure(std::u16string(kHostGoneReason), true);
        }
        DrawingDocument* document = host->currentDocument();
        if (!document) {
            return BackendFailure(u"the drawing application has no open document.");
        }
        // Bound to the id, so the object stays with this document when another becomes current.
        return std::shared_ptr<BackendDocument>(
            std::make_shared<StandInDocument>(host_, document->id()));
    }

  private:
    std::weak_ptr<DrawingHost> host_;
};

}  // namespace

// The backend turns the pointer into a weak one, so the objects made here do not keep the host
// alive.
std::shared_ptr<HostObject> MakeStandInApplication(const std::shared_ptr<DrawingHost>& host) {
    return MakeHostApplication(std::make_shared<StandInBackend>(host));
}

std::shared_ptr<HostObject> MakeStandInColor(const std::shared_ptr<DrawingHost>& host) {
    // The new colour starts from what the host's fresh colour is at this call.
    return MakeHostColor(std::make_shared<StandInBackend>(host), host->freshColor());
}

}  // namespace tintwick
