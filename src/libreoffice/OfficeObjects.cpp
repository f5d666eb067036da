#include "libreoffice/OfficeObjects.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/LineStyle.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include "automation/ColorHolder.h"
#include "automation/ColorOperations.h"
#include "automation/HostColor.h"
#include "automation/HostInterfaces.h"
#include "automation/RoleObject.h"
#include "libreoffice/OfficeText.h"
#include "libreoffice/OfficeUndoStep.h"

namespace tintwick {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using Properties = Reference<css::beans::XMultiPropertySet>;

constexpr std::u16string_view kGoneReason = kOfficeGoneReason;
constexpr std::u16string_view kClosedReason = u"the LibreOffice document was closed.";
constexpr std::u16string_view kReadOnlyReason =
    u"the LibreOffice document is open in read-only mode.";
constexpr std::u16string_view kTableReason =
    u"tables are not supported; select shapes other than tables.";

HostFailure Failure(std::u16string_view object, std::u16string_view operation, Route route,
                    std::u16string reason, bool gone = false) {
    return HostFailure{
        {std::u16string(object), std::u16string(operation), route}, std::move(reason), gone};
}

// Counts the object among the connection's live automation objects.
class LiveToken {
  public:
    explicit LiveToken(std::shared_ptr<OfficeConnection> office) : office_(std::move(office)) {
        office_->objectCreated();
    }
    ~LiveToken() { office_->objectReleased(); }
    LiveToken(const LiveToken&) = delete;
    LiveToken& operator=(const LiveToken&) = delete;

  private:
    std::shared_ptr<OfficeConnection> office_;
};

// What every object of one connection shares: the connection, the number it
// was made under, and the way a call into LibreOffice reports its outcome.
class OfficeLink {
  public:
    explicit OfficeLink(std::shared_ptr<OfficeConnection> office)
        : office_(office), generation_(office->generation()), token_(office) {}

    bool alive() const { return office_->alive(generation_); }
    const std::shared_ptr<OfficeConnection>& office() const { return office_; }

    // Runs `work`, which calls into LibreOffice; whatever UNO throws becomes
    // the step's failure, a lost connection a "gone away" one.
    template <class Work>
    auto call(std::u16string_view role, std::u16string_view operation, Route route, Work&& work)
        -> decltype(work()) {
        if (!alive()) {
            return Failure(role, operation, route, std::u16string(kGoneReason), true);
        }
        try {
            return work();
        } catch (const css::lang::DisposedException&) {
            // One of LibreOffice's objects has gone: the whole office only
            // when the pipe to it has ended, else a document that was closed.
            if (office_->ended()) {
                office_->markLost();
                return Failure(role, operation, route, std::u16string(kGoneReason), true);
            }
            return Failure(role, operation, route, std::u16string(kClosedReason));
        } catch (const css::uno::Exception& e) {
            if (!alive()) {
                return Failure(role, operation, route, std::u16string(kGoneReason), true);
            }
            std::u16string reason = u"LibreOffice refused the call";
            if (!e.Message.isEmpty()) {
                reason += u": " + Utf16(e.Message);
            }
            return Failure(role, operation, route, std::move(reason) + u".");
        }
    }

  private:
    std::shared_ptr<OfficeConnection> office_;
    std::uint64_t generation_;
    LiveToken token_;
};

class OfficeObject : public RoleObject {
  protected:
    OfficeObject(std::shared_ptr<OfficeConnection> office, const Guid& interfaceId,
                 std::u16string_view role)
        : RoleObject(interfaceId, role), link_(std::move(office)), role_(role) {}

    bool reachable() const override { return link_.alive(); }
    std::u16string_view goneReason() const override { return kGoneReason; }

    template <class Work>
    auto call(std::u16string_view operation, Route route, Work&& work) -> decltype(work()) {
        return link_.call(role_, operation, route, std::forward<Work>(work));
    }
    // A step that needs nothing of LibreOffice still fails once it is gone.
    HostStatus check(std::u16string_view operation, Route route) const {
        if (!link_.alive()) {
            return gone(operation, route);
        }
        return {};
    }

    const std::shared_ptr<OfficeConnection>& office() const { return link_.office(); }

  private:
    OfficeLink link_;
    std::u16string_view role_;
};

// The document of one exchange: its model, its controller, and the undo
// steps of the Set running on it. Each exchange asks for the document anew,
// so a Set gives one undo step.
class DocumentState {
  public:
    DocumentState(Reference<css::frame::XModel> model,
                  Reference<css::frame::XController> controller,
                  Reference<css::uno::XComponentContext> office)
        : model_(std::move(model)),
          controller_(std::move(controller)),
          office_(std::move(office)) {}

    // The shapes the user has selected: a collection, one shape, or none (a
    // text selection, say).
    struct Selection {
        Reference<css::container::XIndexAccess> many;
        Reference<css::drawing::XShape> one;
    };

    Selection selection() {
        if (!selector_.is()) {
            selector_.set(controller_, UNO_QUERY_THROW);
        }
        const Any selected = selector_->getSelection();
        Selection result;
        Reference<css::uno::XInterface> object;
        if (!(selected >>= object) || !object.is()) {
            return result;
        }
        // A page offers its shapes as a collection too; it is not a selection
        // of shapes.
        result.one.set(object, UNO_QUERY);
        if (result.one.is()) {
            return result;
        }
        // Text selected while the user edits a frame's text: the frame is the
        // shape being worked on, as it is with only the caret in it.
        if (const Reference<css::text::XTextRange> text(object, UNO_QUERY); text.is()) {
            result.one.set(text->getText(), UNO_QUERY);
            return result;
        }
        if (!Reference<css::drawing::XDrawPage>(object, UNO_QUERY).is()) {
            result.many.set(object, UNO_QUERY);
        }
        return result;
    }

    // LibreOffice's own editing refuses to change a document opened
    // read-only; so does a Set.
    bool readOnly() {
        if (!readOnlyChecked_) {
            const Reference<css::frame::XStorable> storable(model_, UNO_QUERY);
            readOnly_ = storable.is() && storable->isReadonly();
            readOnlyChecked_ = true;
        }
        return readOnly_;
    }

    // The Set's undo step, made in LibreOffice before the Set's first write
    // and taking every shape of it; null when LibreOffice cannot make one.
    OfficeUndoStep* undoStep(bool isFill) {
        std::optional<OfficeUndoStep>& step = isFill ? fillStep_ : outlineStep_;
        if (!step) {
            const Reference<css::document::XUndoManagerSupplier> supplier(model_, UNO_QUERY);
            step.emplace(office_, supplier.is() ? supplier->getUndoManager() : nullptr,
                         UnoText(isFill ? kSetFillTitle : kSetOutlineTitle));
        }
        return step->prepare() ? &*step : nullptr;
    }

  private:
    Reference<css::frame::XModel> model_;
    Reference<css::frame::XController> controller_;
    Reference<css::uno::XComponentContext> office_;
    Reference<css::view::XSelectionSupplier> selector_;
    std::optional<OfficeUndoStep> fillStep_;
    std::optional<OfficeUndoStep> outlineStep_;
    bool readOnly_ = false;
    bool readOnlyChecked_ = false;
};

// The four properties the bridge reads and writes, in the sorted order that
// LibreOffice's multiple-property calls take them in.
enum Property { kFillColor, kFillStyle, kLineColor, kLineStyle };

// One selected shape, shared by the fill, outline and colour objects reached
// from it. A group stands for its members: it reads as its first shape (the
// first member, in depth, that is not a group) and writes every one of them.
// Each member's four properties are read in one call when first needed and
// kept for the rest of the exchange, which reaches the shape for a moment.
class ShapeState {
  public:
    ShapeState(std::shared_ptr<DocumentState> document, Reference<css::drawing::XShape> shape)
        : document_(std::move(document)), shape_(std::move(shape)) {}

    // A property of the first member; empty for an empty group.
    Any first(Property property) {
        std::vector<Member>& all = members();
        if (all.empty()) {
            return {};
        }
        return all.front().values()[property];
    }

    // Why the fill or outline of the shape cannot be read (`all` false: of
    // its first member) or written (`all` true: of every member), before
    // anything is: a shape without the style property, a table above all,
    // would read as black and take a write without a change. Empty when it can.
    std::u16string refusal(bool isFill, bool all) {
        if (all && document_->readOnly()) {
            return std::u16string(kReadOnlyReason);
        }
        const Property style = isFill ? kFillStyle : kLineStyle;
        for (Member& member : members()) {
            if (!member.values()[style].hasValue()) {
                // A table names no service of its own; its template is its own.
                const Reference<css::beans::XPropertySet> kind(member.properties, UNO_QUERY);
                if (kind.is() && kind->getPropertySetInfo()->hasPropertyByName("TableTemplate")) {
                    return std::u16string(kTableReason);
                }
                return isFill ? u"a selected shape has no fill."
                              : u"a selected shape has no outline.";
            }
            if (!all) {
                break;
            }
        }
        return {};
    }

    // Writes a colour into every member (the fill made solid, a missing line
    // made solid) and keeps what was there for Undo; false, with nothing
    // written, when LibreOffice could not undo it.
    bool write(bool isFill, std::int32_t color) {
        OfficeUndoStep* step = document_->undoStep(isFill);
        if (!step) {
            return false;
        }
        const Property colorProperty = isFill ? kFillColor : kLineColor;
        const Property styleProperty = isFill ? kFillStyle : kLineStyle;
        const Sequence<OUString> names =
            SequenceOf<OUString>({Name(colorProperty), Name(styleProperty)});
        for (Member& member : members()) {
            Sequence<Any>& values = member.values();
            const Sequence<Any> before =
                SequenceOf<Any>({values[colorProperty], values[styleProperty]});
            Any style = values[styleProperty];
            if (isFill) {
                style <<= css::drawing::FillStyle_SOLID;
            } else {
                css::drawing::LineStyle line = css::drawing::LineStyle_NONE;
                style >>= line;
                if (line == css::drawing::LineStyle_NONE) {
                    style <<= css::drawing::LineStyle_SOLID;
                }
            }
            const Sequence<Any> after = SequenceOf<Any>({Any(color), style});
            // The style is written only when it changes: LibreOffice does more
            // work for a new style than for a new colour.
            if (style == before[1]) {
                step->write({member.properties, SequenceOf<OUString>({names[0]}),
                             SequenceOf<Any>({before[0]}), SequenceOf<Any>({after[0]})});
            } else {
                step->write({member.properties, names, before, after});
            }
            values.getArray()[colorProperty] = after[0];
            values.getArray()[styleProperty] = after[1];
        }
        return true;
    }

  private:
    static OUString Name(Property property) {
        static constexpr const char* kNames[] = {"FillColor", "FillStyle", "LineColor",
                                                 "LineStyle"};
        return OUString::createFromAscii(kNames[property]);
    }

    struct Member {
        Properties properties;
        Sequence<Any> cache;

        Sequence<Any>& values() {
            if (!cache.hasElements()) {
                cache = properties->getPropertyValues(SequenceOf<OUString>(
                    {Name(kFillColor), Name(kFillStyle), Name(kLineColor), Name(kLineStyle)}));
            }
            return cache;
        }
    };

    std::vector<Member>& members() {
        if (!resolved_) {
            collect(shape_);
            resolved_ = true;
        }
        return members_;
    }

    void collect(const Reference<css::drawing::XShape>& shape) {
        const Reference<css::container::XIndexAccess> group(shape, UNO_QUERY);
        if (!group.is()) {
            members_.push_back({Properties(shape, UNO_QUERY_THROW), {}});
            return;
        }
        for (sal_Int32 i = 0, n = group->getCount(); i < n; ++i) {
            Reference<css::drawing::XShape> member;
            if (group->getByIndex(i) >>= member) {
                collect(member);
            }
        }
    }

    std::shared_ptr<DocumentState> document_;
    Reference<css::drawing::XShape> shape_;
    std::vector<Member> members_;
    bool resolved_ = false;
};

std::int32_t PackedRgb(const Rgb& rgb) {
    return (rgb.red << 16) | (rgb.green << 8) | rgb.blue;
}

HostColor UnpackedRgb(std::int32_t packed) {
    return RgbColor((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
}

// A colour: free (the client's own, like the working colour), or the fill
// colour or line colour of a shape. LibreOffice holds RGB only, so a shape's
// colour is always in model 5; a free colour holds any model, with the
// stand-in host's conversions. Writing a shape's colour makes the shape show
// it: the fill becomes solid, a shape without a line gets a solid one.
class OfficeColor final : public OfficeObject, public ColorOperations {
  public:
    enum class Binding { Free, Fill, Outline };

    explicit OfficeColor(std::shared_ptr<OfficeConnection> office)
        : OfficeObject(std::move(office), kColorInterface, u"color"), value_(RgbColor(0, 0, 0)) {}
    OfficeColor(std::shared_ptr<OfficeConnection> office, std::shared_ptr<ShapeState> shape,
                Binding binding)
        : OfficeObject(std::move(office), kColorInterface, u"color"),
          shape_(std::move(shape)),
          binding_(binding) {}

    HostResult<HostColor> readColor(std::u16string_view operation) override {
        if (binding_ == Binding::Free) {
            HostStatus s = check(operation, Route::Typed);
            TINTWICK_RETURN_IF_FAILED(s);
            return value_;
        }
        return call(operation, Route::Typed, [&]() -> HostResult<HostColor> {
            if (std::u16string why = shape_->refusal(binding_ == Binding::Fill, false);
                !why.empty()) {
                return fail(operation, Route::Typed, std::move(why));
            }
            sal_Int32 packed = 0;
            shape_->first(binding_ == Binding::Fill ? kFillColor : kLineColor) >>= packed;
            return UnpackedRgb(packed);
        });
    }

    // A shape's colour is RGB as LibreOffice holds it: no call needed.
    HostResult<std::int32_t> ModelCode() override {
        if (binding_ == Binding::Free) {
            return ColorOperations::ModelCode();
        }
        HostStatus s = check(u"ModelCode", Route::Typed);
        TINTWICK_RETURN_IF_FAILED(s);
        return kModelRgb;
    }

    HostStatus ToRGB() override {
        if (binding_ != Binding::Free) {
            return check(u"ToRGB", Route::Typed);
        }
        return ColorOperations::ToRGB();
    }

  protected:
    HostFailure colorFailure(std::u16string_view operation, Route route,
                             std::u16string reason) const override {
        return fail(operation, route, std::move(reason));
    }
    bool sameHost(const ColorOperations& other) const override {
        const auto* colour = dynamic_cast<const OfficeColor*>(&other);
        return colour && colour->office() == office();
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
            if (HostStatus s = check(operation, route); !s) {
                return s;
            }
            value_ = value;
            return {};
        }
        const std::optional<Rgb> rgb = ScreenRgb(value);
        if (!rgb) {
            return fail(operation, route, u"the color has no screen color to show in LibreOffice.");
        }
        return call(operation, route, [&]() -> HostStatus {
            if (std::u16string why = shape_->refusal(binding_ == Binding::Fill, true);
                !why.empty()) {
                return fail(operation, route, std::move(why));
            }
            if (!shape_->write(binding_ == Binding::Fill, PackedRgb(*rgb))) {
                return fail(operation, route, MissingExtensionReason());
            }
            return {};
        });
    }

    std::shared_ptr<ShapeState> shape_;
    Binding binding_ = Binding::Free;
    HostColor value_;
};

// A shape's fill or line: its kind (LibreOffice's FillStyle or LineStyle
// code) and its colour, on the typed route and by name.
class OfficeColourHolder : public ColorHolder<OfficeObject> {
  protected:
    OfficeColourHolder(std::shared_ptr<OfficeConnection> office, std::shared_ptr<ShapeState> shape,
                       const Guid& interfaceId, std::u16string_view role,
                       OfficeColor::Binding binding, std::u16string_view colourMember)
        : ColorHolder(colourMember, std::move(office), interfaceId, role),
          shape_(std::move(shape)),
          binding_(binding) {}

    // The style enumerations' own values: NONE 0, SOLID 1, then GRADIENT 2,
    // HATCH 3, BITMAP 4 for fills and DASH 2 for lines. An empty group has
    // neither.
    HostResult<std::int32_t> kind(std::u16string_view operation, Route route) override {
        return call(operation, route, [&]() -> HostResult<std::int32_t> {
            if (std::u16string why = shape_->refusal(binding_ == OfficeColor::Binding::Fill, false);
                !why.empty()) {
                return fail(operation, route, std::move(why));
            }
            const Any style =
                shape_->first(binding_ == OfficeColor::Binding::Fill ? kFillStyle : kLineStyle);
            if (binding_ == OfficeColor::Binding::Fill) {
                css::drawing::FillStyle fill = css::drawing::FillStyle_NONE;
                style >>= fill;
                return std::int32_t(fill);
            }
            css::drawing::LineStyle line = css::drawing::LineStyle_NONE;
            style >>= line;
            return std::int32_t(line);
        });
    }

    HostResult<std::shared_ptr<ColorInterface>> colour(std::u16string_view operation,
                                                       Route route) override {
        HostStatus s = check(operation, route);
        TINTWICK_RETURN_IF_FAILED(s);
        return std::shared_ptr<ColorInterface>(
            std::make_shared<OfficeColor>(office(), shape_, binding_));
    }

  private:
    std::shared_ptr<ShapeState> shape_;
    OfficeColor::Binding binding_;
};

class OfficeFill final : public OfficeColourHolder, public FillInterface {
  public:
    OfficeFill(std::shared_ptr<OfficeConnection> office, std::shared_ptr<ShapeState> shape)
        : OfficeColourHolder(std::move(office), std::move(shape), kFillInterface, u"fill",
                             OfficeColor::Binding::Fill, u"UniformColor") {}

    HostResult<std::int32_t> FillKind() override { return kind(u"FillKind", Route::Typed); }
    HostResult<std::shared_ptr<ColorInterface>> FillColor() override {
        return colour(u"FillColor", Route::Typed);
    }
};

class OfficeOutline final : public OfficeColourHolder, public OutlineInterface {
  public:
    OfficeOutline(std::shared_ptr<OfficeConnection> office, std::shared_ptr<ShapeState> shape)
        : OfficeColourHolder(std::move(office), std::move(shape), kOutlineInterface, u"outline",
                             OfficeColor::Binding::Outline, u"Color") {}

    HostResult<std::int32_t> OutlineKind() override { return kind(u"OutlineKind", Route::Typed); }
    HostResult<std::shared_ptr<ColorInterface>> OutlineColor() override {
        return colour(u"OutlineColor", Route::Typed);
    }
};

class OfficeShape final : public OfficeObject, public ShapeInterface {
  public:
    OfficeShape(std::shared_ptr<OfficeConnection> office, std::shared_ptr<DocumentState> document,
                Reference<css::drawing::XShape> shape)
        : OfficeObject(office, kShapeInterface, u"shape"),
          state_(std::make_shared<ShapeState>(std::move(document), std::move(shape))) {}

    HostResult<std::shared_ptr<FillInterface>> ShapeFill() override {
        HostStatus s = check(u"ShapeFill", Route::Typed);
        TINTWICK_RETURN_IF_FAILED(s);
        return std::shared_ptr<FillInterface>(std::make_shared<OfficeFill>(office(), state_));
    }

    HostResult<std::shared_ptr<OutlineInterface>> ShapeOutline() override {
        HostStatus s = check(u"ShapeOutline", Route::Typed);
        TINTWICK_RETURN_IF_FAILED(s);
        return std::shared_ptr<OutlineInterface>(std::make_shared<OfficeOutline>(office(), state_));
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
        if (member == u"Fill") {
            return Variant(ObjectRef(std::make_shared<OfficeFill>(office(), state_)));
        }
        return Variant(ObjectRef(std::make_shared<OfficeOutline>(office(), state_)));
    }

  private:
    std::shared_ptr<ShapeState> state_;
};

// The selected shapes, one at a time, as LibreOffice gives them by index.
class OfficeEnumerator final : public Enumerator {
  public:
    OfficeEnumerator(std::shared_ptr<OfficeConnection> office,
                     std::shared_ptr<DocumentState> document, DocumentState::Selection selection,
                     sal_Int32 count)
        : link_(std::move(office)),
          document_(std::move(document)),
          selection_(std::move(selection)),
          count_(count) {}

    HostResult<std::optional<Variant>> Next() override {
        return link_.call(
            u"enumerator", u"Next", Route::Enumeration,
            [&]() -> HostResult<std::optional<Variant>> {
                if (position_ >= count_) {
                    return std::optional<Variant>();
                }
                Reference<css::drawing::XShape> shape = selection_.one;
                if (selection_.many.is()) {
                    selection_.many->getByIndex(position_) >>= shape;
                }
                ++position_;
                if (!shape.is()) {
                    return Failure(u"enumerator", u"Next", Route::Enumeration,
                                   u"a selected object is not a shape.");
                }
                return std::optional<Variant>(Variant(ObjectRef(
                    std::make_shared<OfficeShape>(link_.office(), document_, std::move(shape)))));
            });
    }

  private:
    OfficeLink link_;
    std::shared_ptr<DocumentState> document_;
    DocumentState::Selection selection_;
    sal_Int32 count_;
    sal_Int32 position_ = 0;
};

sal_Int32 CountOf(const DocumentState::Selection& selection) {
    if (selection.many.is()) {
        return selection.many->getCount();
    }
    return selection.one.is() ? 1 : 0;
}

// The selection as it was when the collection was asked for.
class OfficeSelection final : public OfficeObject, public ShapeCollectionInterface {
  public:
    OfficeSelection(std::shared_ptr<OfficeConnection> office,
                    std::shared_ptr<DocumentState> document, DocumentState::Selection selection)
        : OfficeObject(std::move(office), kShapeCollectionInterface, u"selected shapes"),
          document_(std::move(document)),
          selection_(std::move(selection)) {}

    HostResult<std::int32_t> ShapeCount() override {
        return call(u"ShapeCount", Route::Typed,
                    [&]() -> HostResult<std::int32_t> { return CountOf(selection_); });
    }

    HostResult<std::shared_ptr<Enumerator>> newEnum() override {
        return call(u"NewEnum", Route::Enumeration,
                    [&]() -> HostResult<std::shared_ptr<Enumerator>> {
                        return std::shared_ptr<Enumerator>(std::make_shared<OfficeEnumerator>(
                            office(), document_, selection_, CountOf(selection_)));
                    });
    }

  private:
    std::shared_ptr<DocumentState> document_;
    DocumentState::Selection selection_;
};

class OfficeDocument final : public OfficeObject, public DocumentInterface {
  public:
    OfficeDocument(std::shared_ptr<OfficeConnection> office, std::shared_ptr<DocumentState> state)
        : OfficeObject(std::move(office), kDocumentInterface, u"document"),
          state_(std::move(state)) {}

    HostResult<std::shared_ptr<ShapeCollectionInterface>> SelectedShapes() override {
        return call(
            u"SelectedShapes", Route::Typed,
            [&]() -> HostResult<std::shared_ptr<ShapeCollectionInterface>> {
                return std::shared_ptr<ShapeCollectionInterface>(
                    std::make_shared<OfficeSelection>(office(), state_, state_->selection()));
            });
    }

    // The first selected shape: the one the set path also writes first.
    HostResult<std::shared_ptr<ShapeInterface>> SelectionShape() override {
        return call(u"SelectionShape", Route::Typed,
                    [&]() -> HostResult<std::shared_ptr<ShapeInterface>> {
                        const DocumentState::Selection selection = state_->selection();
                        Reference<css::drawing::XShape> shape = selection.one;
                        if (selection.many.is() && selection.many->getCount() > 0) {
                            selection.many->getByIndex(0) >>= shape;
                        }
                        if (!shape.is()) {
                            return fail(u"SelectionShape", Route::Typed,
                                        std::u16string(kNothingSelectedReason));
                        }
                        return std::shared_ptr<ShapeInterface>(
                            std::make_shared<OfficeShape>(office(), state_, std::move(shape)));
                    });
    }

  private:
    std::shared_ptr<DocumentState> state_;
};

class OfficeApplication final : public OfficeObject, public ApplicationInterface {
  public:
    explicit OfficeApplication(std::shared_ptr<OfficeConnection> office)
        : OfficeObject(std::move(office), kApplicationInterface, u"application") {}

    // LibreOffice has no such switch; the step only tells whether it is there.
    HostStatus StartSwitch(bool) override { return check(u"StartSwitch", Route::Typed); }

    HostResult<ObjectRef> CurrentDocument() override {
        return call(u"CurrentDocument", Route::Typed, [&]() -> HostResult<ObjectRef> {
            const Reference<css::frame::XDesktop2>& desktop = office()->desktop();
            Reference<css::frame::XModel> model(desktop->getCurrentComponent(), UNO_QUERY);
            if (model.is()) {
                office()->documents().activated(model);
            } else {
                // The active window has closed and the focus is elsewhere
                // (in Tintwick, say): the user still sees the drawing that
                // was active before.
                model = office()->documents().lastDrawing(desktop);
            }
            const Reference<css::lang::XServiceInfo> info(model, UNO_QUERY);
            if (!info.is() || !model.is()) {
                return fail(u"CurrentDocument", Route::Typed, u"LibreOffice has no open document.");
            }
            if (!info->supportsService("com.sun.star.drawing.GenericDrawingDocument")) {
                return fail(u"CurrentDocument", Route::Typed,
                            u"the current LibreOffice document has no drawing; "
                            u"make a Draw or Impress document the current one.");
            }
            Reference<css::frame::XController> controller = model->getCurrentController();
            if (!controller.is()) {
                return fail(u"CurrentDocument", Route::Typed,
                            u"the current LibreOffice document has no window.");
            }
            return ObjectRef(std::make_shared<OfficeDocument>(
                office(), std::make_shared<DocumentState>(model, std::move(controller),
                                                          office()->context())));
        });
    }
};

}  // namespace

std::shared_ptr<HostObject> MakeOfficeApplication(const std::shared_ptr<OfficeConnection>& office) {
    return std::make_shared<OfficeApplication>(office);
}

std::shared_ptr<HostObject> MakeOfficeColor(const std::shared_ptr<OfficeConnection>& office) {
    return std::make_shared<OfficeColor>(office);
}

}  // namespace tintwick
