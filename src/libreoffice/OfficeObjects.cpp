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
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCancellable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include "automation/HostColor.h"
#include "automation/HostModel.h"
#include "automation/HostReasons.h"
#include "libreoffice/OfficeText.h"
#include "libreoffice/OfficeUndoStep.h"
#include "officeextension/ExtensionNames.h"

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

// The connection as the automation objects see it: the objects made over it
// (by the application, or a free colour) live as long as the connection
// they were made under. Every call into LibreOffice runs through guarded().
class OfficeBackend final : public HostBackend, public std::enable_shared_from_this<OfficeBackend> {
  public:
    explicit OfficeBackend(const std::shared_ptr<OfficeConnection>& office)
        : office_(office), generation_(office->generation()) {}

    bool alive() const override { return office_->alive(generation_); }
    std::u16string_view goneReason() const override { return kGoneReason; }
    void objectCreated() override { office_->objectCreated(); }
    void objectReleased() override { office_->objectReleased(); }
    bool sameHost(const HostBackend& other) const override {
        const auto* office = dynamic_cast<const OfficeBackend*>(&other);
        return office && office->office_ == office_;
    }

    // LibreOffice has no such switch; the step only tells whether it is there.
    HostStatus startSwitch(bool) override { return {}; }
    HostResult<std::shared_ptr<BackendDocument>> currentDocument() override;

    // Runs `work`, which calls into LibreOffice; whatever UNO throws becomes
    // the step's failure, a lost connection a "gone away" one.
    template <class Work>
    auto guarded(Work&& work) -> decltype(work()) {
        try {
            return work();
        } catch (const css::lang::DisposedException&) {
            // One of LibreOffice's objects has gone: the whole office only
            // when the pipe to it has ended, else a document that was closed.
            if (office_->ended()) {
                office_->markLost();
                return BackendFailure(std::u16string(kGoneReason), true);
            }
            return BackendFailure(std::u16string(kClosedReason));
        } catch (const css::uno::Exception& e) {
            if (!alive()) {
                return BackendFailure(std::u16string(kGoneReason), true);
            }
            std::u16string reason = u"LibreOffice refused the call";
            if (!e.Message.isEmpty()) {
                reason += u": " + Utf16(e.Message);
            }
            return BackendFailure(std::move(reason) + u".");
        }
    }

  private:
    std::shared_ptr<OfficeConnection> office_;
    std::uint64_t generation_;
};

// The document of one exchange: its model, its controller, and the undo
// steps of the Set running on it. Each exchange asks for the document anew,
// so a Set gives one undo step.
class DocumentState {
  public:
    // The SDK's references have no move outside LibreOffice's own build.
    DocumentState(const Reference<css::frame::XModel>& model,
                  const Reference<css::frame::XController>& controller,
                  const Reference<css::uno::XComponentContext>& office)
        : model_(model), controller_(controller), office_(office) {}
    DocumentState(const DocumentState&) = delete;
    DocumentState& operator=(const DocumentState&) = delete;

    // The exchange is over: LibreOffice may show its changes again.
    ~DocumentState() {
        if (lock_.is()) {
            try {
                lock_->cancel();
            } catch (const css::uno::Exception&) {
                // LibreOffice or the document has gone, and the lock with it.
            }
        }
    }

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

    // The extension's reader of many shapes at once; null without the
    // extension, and then each shape is read by calls of its own.
    const Reference<css::task::XJob>& reader() {
        if (!readerAsked_) {
            readerAsked_ = true;
            reader_.set(services()->createInstanceWithContext(
                            OUString::createFromAscii(kSelectionReaderService), office_),
                        UNO_QUERY);
        }
        return reader_;
    }

    // The Set's undo step, made in LibreOffice before the Set's first write
    // and taking every shape of it; null when LibreOffice cannot make one.
    OfficeUndoStep* undoStep(bool isFill, const Properties& firstWritten) {
        std::optional<OfficeUndoStep>& step = isFill ? fillStep_ : outlineStep_;
        if (!step) {
            const Reference<css::document::XUndoManagerSupplier> supplier(model_, UNO_QUERY);
            step.emplace(office_, supplier.is() ? supplier->getUndoManager() : nullptr,
                         UnoText(isFill ? kSetFillTitle : kSetOutlineTitle), direct());
        }
        if (!step->prepare()) {
            return nullptr;
        }
        lockControllers(firstWritten, step->changes());
        return &*step;
    }

    // A number for a selection taken from this document, never given twice.
    std::uint64_t newSelection() { return ++selections_; }
    // The reader is about to read for the selection of that number. The
    // reader keeps only the shapes of the selection it read last.
    void readFor(std::uint64_t selection) { lastRead_ = selection; }
    std::uint64_t lastRead() const { return lastRead_; }

  private:
    // The write channel through the reader; null without the reader.
    OfficeDirectWrites* direct() {
        if (!direct_ && reader().is()) {
            direct_.emplace(reader_);
        }
        return direct_ ? &*direct_ : nullptr;
    }

    const Reference<css::lang::XMultiComponentFactory>& services() {
        if (!services_.is()) {
            services_ = office_->getServiceManager();
        }
        return services_;
    }

    // Every write into a selected shape makes LibreOffice update what shows
    // the selection, over all its shapes, unless the document's controllers
    // are locked. The lock lives in LibreOffice (the extension's) and lets go
    // by itself when this bridge is gone; without it the writes are slower.
    // `written` is a shape the Set writes, which the lock writes again as it
    // lets go, to have LibreOffice announce the changes it held back.
    // `step` is the Set's undo step: the lock holds while it takes changes.
    void lockControllers(const Properties& written,
                         const Reference<css::container::XIndexContainer>& step) {
        if (lockAsked_) {
            return;
        }
        lockAsked_ = true;
        const OUString service = OUString::createFromAscii(kControllerLockService);
        const Any shape = written.is() ? Any(written) : Any();
        try {
            lock_.set(services()->createInstanceWithArgumentsAndContext(
                          service, SequenceOf<Any>({Any(model_), shape, Any(step)}), office_),
                      UNO_QUERY);
        } catch (const css::lang::IllegalArgumentException&) {
            // An extension whose lock takes no step: it holds for a while.
            const Sequence<Any> arguments = written.is()
                                                ? SequenceOf<Any>({Any(model_), Any(written)})
                                                : SequenceOf<Any>({Any(model_)});
            lock_.set(
                services()->createInstanceWithArgumentsAndContext(service, arguments, office_),
                UNO_QUERY);
        }
    }

    Reference<css::frame::XModel> model_;
    Reference<css::frame::XController> controller_;
    Reference<css::uno::XComponentContext> office_;
    Reference<css::view::XSelectionSupplier> selector_;
    // Before the steps, which use it: it goes after them.
    std::optional<OfficeDirectWrites> direct_;
    std::uint64_t selections_ = 0;
    std::uint64_t lastRead_ = 0;
    std::optional<OfficeUndoStep> fillStep_;
    std::optional<OfficeUndoStep> outlineStep_;
    Reference<css::lang::XMultiComponentFactory> services_;
    Reference<css::task::XJob> reader_;
    bool readerAsked_ = false;
    Reference<css::util::XCancellable> lock_;
    bool lockAsked_ = false;
    bool readOnly_ = false;
    bool readOnlyChecked_ = false;
};

// The four properties the bridge reads and writes, in the sorted order that
// LibreOffice's multiple-property calls take them in.
enum Property { kFillColor, kFillStyle, kLineColor, kLineStyle };

OUString NameOf(Property property) {
    static constexpr const char* kNames[] = {"FillColor", "FillStyle", "LineColor", "LineStyle"};
    return OUString::createFromAscii(kNames[property]);
}

// A shape that is not a group, and its four properties: read by a call of
// its own when first needed, unless the extension read them with others.
struct ShapeMember {
    Properties properties;
    Sequence<Any> cache;
    std::optional<bool> table;
    // Where the extension's reader has it: the number of the selection it
    // read (0: it did not), the shape's index and the member's place.
    std::uint64_t read = 0;
    std::int32_t shape = -1;
    std::int32_t member = -1;

    Sequence<Any>& values() {
        if (!cache.hasElements()) {
            cache = properties->getPropertyValues(SequenceOf<OUString>(
                {NameOf(kFillColor), NameOf(kFillStyle), NameOf(kLineColor), NameOf(kLineStyle)}));
        }
        return cache;
    }

    // A table names no service of its own; its template is its own.
    bool isTable() {
        if (!table) {
            const Reference<css::beans::XPropertySet> kind(properties, UNO_QUERY);
            table = kind.is() && kind->getPropertySetInfo()->hasPropertyByName("TableTemplate");
        }
        return *table;
    }
};

// The members of one selected shape as the extension reads them: {properties,
// values, whether a table} each; none when the element is of another form.
// `selection` is the number of the selection read, `shape` the shape's index.
std::optional<std::vector<ShapeMember>> MembersOf(const Any& element, std::uint64_t selection,
                                                  std::int32_t shape) {
    Sequence<Any> read;
    if (!(element >>= read)) {
        return std::nullopt;
    }
    std::vector<ShapeMember> members;
    for (const Any& item : read) {
        Sequence<Any> parts;
        ShapeMember member;
        bool table = false;
        if (!(item >>= parts) || parts.getLength() != 3 || !(parts[0] >>= member.properties) ||
            !member.properties.is() || !(parts[1] >>= member.cache) ||
            member.cache.getLength() != 4 || !(parts[2] >>= table)) {
            return std::nullopt;
        }
        member.table = table;
        member.read = selection;
        member.shape = shape;
        member.member = std::int32_t(members.size());
        members.push_back(std::move(member));
    }
    return members;
}

// The style values of a change, where both are of the enumeration `Style`.
template <typename Style>
bool StylesOf(const Any& before, const Any& after, writechannel::Change& change) {
    Style from{};
    Style to{};
    if (!(before >>= from) || !(after >>= to)) {
        return false;
    }
    change.styleBefore = std::int32_t(from);
    change.styleAfter = std::int32_t(to);
    return true;
}

// One selected shape, shared by the fill, outline and colour objects reached
// from it. A group stands for its members: it reads as its first shape (the
// first member, in depth, that is not a group) and writes every one of them.
// Each member's four properties are read in one call when first needed and
// kept for the rest of the exchange, which reaches the shape for a moment.
class ShapeState {
  public:
    ShapeState(std::shared_ptr<DocumentState> document,
               const Reference<css::drawing::XShape>& shape)
        : document_(std::move(document)), shape_(shape) {}
    // A shape whose members the extension has read.
    ShapeState(std::shared_ptr<DocumentState> document, std::vector<ShapeMember> members)
        : document_(std::move(document)), members_(std::move(members)), resolved_(true) {}
    ShapeState(const ShapeState&) = delete;
    ShapeState& operator=(const ShapeState&) = delete;

    // A property of the first member; empty for an empty group.
    Any first(Property property) {
        std::vector<ShapeMember>& all = members();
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
        for (ShapeMember& member : members()) {
            if (!member.values()[style].hasValue()) {
                if (member.isTable()) {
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
        std::vector<ShapeMember>& all = members();
        OfficeUndoStep* step =
            document_->undoStep(isFill, all.empty() ? Properties() : all.front().properties);
        if (!step) {
            return false;
        }
        const Property colorProperty = isFill ? kFillColor : kLineColor;
        const Property styleProperty = isFill ? kFillStyle : kLineStyle;
        const Sequence<OUString> names =
            SequenceOf<OUString>({NameOf(colorProperty), NameOf(styleProperty)});
        for (ShapeMember& member : members()) {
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
            const bool withStyle = style != before[1];
            std::optional<writechannel::Change> direct =
                DirectChange(member, isFill, withStyle, before, after);
            if (!withStyle) {
                step->write({member.properties, SequenceOf<OUString>({names[0]}),
                             SequenceOf<Any>({before[0]}), SequenceOf<Any>({after[0]}), direct});
            } else {
                step->write({member.properties, names, before, after, direct});
            }
            values.getArray()[colorProperty] = after[0];
            values.getArray()[styleProperty] = after[1];
        }
        return true;
    }

  private:
    // The change as the write channel carries it, where the reader has the
    // member in the selection it read last and the values are of the types
    // LibreOffice gave.
    std::optional<writechannel::Change> DirectChange(const ShapeMember& member, bool isFill,
                                                     bool withStyle, const Sequence<Any>& before,
                                                     const Sequence<Any>& after) const {
        if (member.read == 0 || member.read != document_->lastRead()) {
            return std::nullopt;
        }
        writechannel::Change change;
        change.shape = member.shape;
        change.member = member.member;
        change.fill = isFill;
        change.withStyle = withStyle;
        const bool typed =
            (before[0] >>= change.colorBefore) && (after[0] >>= change.colorAfter) &&
            (isFill ? StylesOf<css::drawing::FillStyle>(before[1], after[1], change)
                    : StylesOf<css::drawing::LineStyle>(before[1], after[1], change));
        if (!typed) {
            return std::nullopt;
        }
        return change;
    }

    std::vector<ShapeMember>& members() {
        if (!resolved_) {
            collect(shape_);
            resolved_ = true;
        }
        return members_;
    }

    void collect(const Reference<css::drawing::XShape>& shape) {
        const Reference<css::container::XIndexAccess> group(shape, UNO_QUERY);
        if (!group.is()) {
            members_.push_back({Properties(shape, UNO_QUERY_THROW), {}, std::nullopt});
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
    std::vector<ShapeMember> members_;
    bool resolved_ = false;
};

std::int32_t PackedRgb(const Rgb& rgb) {
    return (rgb.red << 16) | (rgb.green << 8) | rgb.blue;
}

HostColor UnpackedRgb(std::int32_t packed) {
    return RgbColor((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
}

// A selected shape's fill and line. LibreOffice holds RGB only, so a shape's
// colour is always in model 5. Writing a colour makes the shape show it: the
// fill becomes solid, a shape without a line gets a solid one.
class OfficeShape final : public BackendShape {
  public:
    OfficeShape(std::shared_ptr<OfficeBackend> backend, std::shared_ptr<DocumentState> document,
                const Reference<css::drawing::XShape>& shape)
        : backend_(std::move(backend)), state_(std::move(document), shape) {}
    OfficeShape(std::shared_ptr<OfficeBackend> backend, std::shared_ptr<DocumentState> document,
                std::vector<ShapeMember> members)
        : backend_(std::move(backend)), state_(std::move(document), std::move(members)) {}

    HostStatus reach() override { return {}; }
    bool rgbOnly() const override { return true; }

    // The style enumerations' own values: NONE 0, SOLID 1, then GRADIENT 2,
    // HATCH 3, BITMAP 4 for fills and DASH 2 for lines. An empty group has
    // neither.
    HostResult<std::int32_t> kind(ShapePart part) override {
        const bool isFill = part == ShapePart::Fill;
        return backend_->guarded([&]() -> HostResult<std::int32_t> {
            if (std::u16string why = state_.refusal(isFill, false); !why.empty()) {
                return BackendFailure(std::move(why));
            }
            const Any style = state_.first(isFill ? kFillStyle : kLineStyle);
            if (isFill) {
                css::drawing::FillStyle fill = css::drawing::FillStyle_NONE;
                style >>= fill;
                return std::int32_t(fill);
            }
            css::drawing::LineStyle line = css::drawing::LineStyle_NONE;
            style >>= line;
            return std::int32_t(line);
        });
    }

    HostResult<HostColor> readColor(ShapePart part) override {
        const bool isFill = part == ShapePart::Fill;
        return backend_->guarded([&]() -> HostResult<HostColor> {
            if (std::u16string why = state_.refusal(isFill, false); !why.empty()) {
                return BackendFailure(std::move(why));
            }
            sal_Int32 packed = 0;
            state_.first(isFill ? kFillColor : kLineColor) >>= packed;
            return UnpackedRgb(packed);
        });
    }

    HostStatus writeColor(ShapePart part, const HostColor& value) override {
        const std::optional<Rgb> rgb = ScreenRgb(value);
        if (!rgb) {
            return BackendFailure(u"the color has no screen color to show in LibreOffice.");
        }
        const bool isFill = part == ShapePart::Fill;
        return backend_->guarded([&]() -> HostStatus {
            if (std::u16string why = state_.refusal(isFill, true); !why.empty()) {
                return BackendFailure(std::move(why));
            }
            if (!state_.write(isFill, PackedRgb(*rgb))) {
                return BackendFailure(MissingExtensionReason());
            }
            return {};
        });
    }

  private:
    std::shared_ptr<OfficeBackend> backend_;
    ShapeState state_;
};

sal_Int32 CountOf(const DocumentState::Selection& selection) {
    if (selection.many.is()) {
        return selection.many->getCount();
    }
    return selection.one.is() ? 1 : 0;
}

// The selection as it was when it was asked for; its shapes are taken by
// index as they are needed, read by the extension a run of them at a time
// (a longer run each time, so that a Get that needs one shape reads few and
// a Set over all of them waits for few answers).
class OfficeSelection final : public BackendSelection {
  public:
    OfficeSelection(std::shared_ptr<OfficeBackend> backend, std::shared_ptr<DocumentState> document,
                    DocumentState::Selection selection)
        : backend_(std::move(backend)),
          document_(std::move(document)),
          selection_(std::move(selection)),
          number_(document_->newSelection()) {}

    HostResult<std::int32_t> count() override {
        return backend_->guarded([&]() -> HostResult<std::int32_t> { return CountOf(selection_); });
    }

    HostResult<std::shared_ptr<BackendShape>> shape(std::int32_t index) override {
        return backend_->guarded([&]() -> HostResult<std::shared_ptr<BackendShape>> {
            // The reader's void: that selected object is no shape. An answer
            // of another form (another version of the extension, say) leaves
            // the shape to be read on its own.
            if (std::optional<Any> read = readAhead(index)) {
                if (!read->hasValue()) {
                    return std::shared_ptr<BackendShape>();
                }
                if (std::optional<std::vector<ShapeMember>> members =
                        MembersOf(*read, number_, index)) {
                    return std::shared_ptr<BackendShape>(
                        std::make_shared<OfficeShape>(backend_, document_, std::move(*members)));
                }
            }
            Reference<css::drawing::XShape> shape = selection_.one;
            if (selection_.many.is()) {
                selection_.many->getByIndex(index) >>= shape;
            }
            if (!shape.is()) {
                return std::shared_ptr<BackendShape>();
            }
            return std::shared_ptr<BackendShape>(
                std::make_shared<OfficeShape>(backend_, document_, std::move(shape)));
        });
    }

  private:
    // What the extension read for the shape at `index`; none where the shape
    // is to be read on its own (without the extension, say).
    std::optional<Any> readAhead(std::int32_t index) {
        const std::int64_t at = std::int64_t(index) - aheadFrom_;
        if (at < 0 || at >= ahead_.getLength()) {
            const Reference<css::task::XJob>& reader = document_->reader();
            if (!reader.is()) {
                return std::nullopt;
            }
            const Reference<css::uno::XInterface> shapes =
                selection_.many.is() ? Reference<css::uno::XInterface>(selection_.many)
                                     : Reference<css::uno::XInterface>(selection_.one);
            if (!shapes.is() || index < 0) {
                return std::nullopt;
            }
            const Sequence<css::beans::NamedValue> arguments = SequenceOf<css::beans::NamedValue>(
                {{"Shapes", Any(shapes)}, {"From", Any(sal_Int32(index))}, {"Count", Any(run_)}});
            ahead_.realloc(0);
            document_->readFor(number_);
            reader->execute(arguments) >>= ahead_;
            aheadFrom_ = index;
            run_ = std::min(run_ * 4, kLongestRun);
            if (ahead_.getLength() == 0) {
                // Past the selection's end, or an answer of another form.
                return std::nullopt;
            }
            return ahead_[0];
        }
        return ahead_[sal_Int32(at)];
    }

    static constexpr sal_Int32 kLongestRun = 4096;

    std::shared_ptr<OfficeBackend> backend_;
    std::shared_ptr<DocumentState> document_;
    DocumentState::Selection selection_;
    const std::uint64_t number_;
    Sequence<Any> ahead_;
    std::int64_t aheadFrom_ = 0;
    sal_Int32 run_ = 8;
};

class OfficeDocument final : public BackendDocument {
  public:
    OfficeDocument(std::shared_ptr<OfficeBackend> backend, std::shared_ptr<DocumentState> state)
        : backend_(std::move(backend)), state_(std::move(state)) {}

    HostResult<std::shared_ptr<BackendSelection>> selection() override {
        return backend_->guarded([&]() -> HostResult<std::shared_ptr<BackendSelection>> {
            return std::shared_ptr<BackendSelection>(
                std::make_shared<OfficeSelection>(backend_, state_, state_->selection()));
        });
    }

  private:
    std::shared_ptr<OfficeBackend> backend_;
    std::shared_ptr<DocumentState> state_;
};

HostResult<std::shared_ptr<BackendDocument>> OfficeBackend::currentDocument() {
    return guarded([&]() -> HostResult<std::shared_ptr<BackendDocument>> {
        const Reference<css::frame::XDesktop2>& desktop = office_->desktop();
        Reference<css::frame::XModel> model(desktop->getCurrentComponent(), UNO_QUERY);
        if (model.is()) {
            office_->documents().activated(model);
        } else {
            // The active window has closed and the focus is elsewhere (in
            // Tintwick, say): the user still sees the drawing that was
            // active before.
            model = office_->documents().lastDrawing(desktop);
        }
        const Reference<css::lang::XServiceInfo> info(model, UNO_QUERY);
        if (!info.is() || !model.is()) {
            return BackendFailure(u"LibreOffice has no open document.");
        }
        if (!info->supportsService("com.sun.star.drawing.GenericDrawingDocument")) {
            return BackendFailure(
                u"the current LibreOffice document has no drawing; "
                u"make a Draw or Impress document the current one.");
        }
        Reference<css::frame::XController> controller = model->getCurrentController();
        if (!controller.is()) {
            return BackendFailure(u"the current LibreOffice document has no window.");
        }
        return std::shared_ptr<BackendDocument>(std::make_shared<OfficeDocument>(
            shared_from_this(),
            std::make_shared<DocumentState>(model, std::move(controller), office_->context())));
    });
}

}  // namespace

std::shared_ptr<HostObject> MakeOfficeApplication(const std::shared_ptr<OfficeConnection>& office) {
    return MakeHostApplication(std::make_shared<OfficeBackend>(office));
}

std::shared_ptr<HostObject> MakeOfficeColor(const std::shared_ptr<OfficeConnection>& office) {
    return MakeHostColor(std::make_shared<OfficeBackend>(office), RgbColor(0, 0, 0));
}

}  // namespace tintwick
