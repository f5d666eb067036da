/*
 * Presents a drawing application as a tree of objects over a HostBackend: the application leads to
 * its document, then to the selected shapes, a shape, its fill or outline, and a colour. Children
 * are made on request and hold shared pointers to the backend and to the backend part they stand
 * for, so two requests give two objects over the same state. Typed calls and by-name calls end in
 * the same helpers, which test that the host is alive before they ask the backend. Failures travel
 * back as HostFailure values, and a host that has gone is marked apart from an ordinary refusal.
 */
#include "automation/HostModel.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "automation/ByNameMembers.h"
#include "automation/ColorModels.h"
#include "automation/HostInterfaces.h"
#include "automation/HostReasons.h"

namespace tintwick {
namespace {

constexpr std::u16string_view kSelectedNotAShapeReason = u"a selected object is not a shape.";

// What every object has in common: its host, the one interface it answers
// and its role, which names its steps.
class ModelObject : public virtual HostObject, public std::enable_shared_from_this<ModelObject> {
  public:
    // Pairs with objectCreated() in the constructor, so the backend can keep count of live
    // objects. If a derived constructor throws, this still runs, because the base is complete by
    // then.
    ~ModelObject() override { backend_->objectReleased(); }

    // Answers a single identifier, the one given at construction. An identifier from the published
    // set, such as that of IVGFill, is refused even by the fill. The alive test comes first, so a
    // lost host is reported as gone and not as a missing interface.
    HostResult<ObjectRef> queryInterface(const Guid& interfaceId) override {
        if (!backend_->alive()) {
            return gone();
        }
        if (interfaceId == interfaceId_) {
            // Needs the object to be owned by a shared_ptr already, which is why objects here are
            // made with std::make_shared. On an object without such an owner, shared_from_this()
            // throws std::bad_weak_ptr.
            return ObjectRef(shared_from_this());
        }
        return fail(NoInterfaceReason(interfaceId, role_));
    }

    HostResult<Variant> invoke(std::u16string_view member, std::span<Argument> arguments) override {
        if (!backend_->alive()) {
            return gone();
        }
        // Subclasses override invokeMember and not invoke, so the alive test above precedes the
        // name lookup for them all.
        return invokeMember(member, arguments);
    }

    // The refusal does not depend on the host being alive, as the backend is not asked.
    // ModelSelection overrides this.
    HostResult<std::shared_ptr<Enumerator>> newEnum() override {
        return fail(u"the " + std::u16string(role_) + u" is not a collection.");
    }

    const std::shared_ptr<HostBackend>& backend() const { return backend_; }

    // Runs one step of the backend: a host that has gone fails it at once,
    // without asking the backend.
    template <class Work>
    auto step(Work&& work) -> decltype(work()) {
        // The return type is that of the work itself, so the work must return a HostResult or
        // HostStatus that a HostFailure converts to. A lambda returning a bare number would not
        // compile here.
        if (!backend_->alive()) {
            return gone();
        }
        return work();
    }

    static HostFailure fail(std::u16string reason) { return HostFailure{std::move(reason)}; }
    // The second field, true here, tells callers that the host has gone; fail() leaves it at its
    // default.
    HostFailure gone() const { return HostFailure{std::u16string(backend_->goneReason()), true}; }
    HostFailure unknownMember(std::u16string_view member) const {
        return fail(u"the drawing application does not know the member \"" +
                    std::u16string(member) + u"\" of the " + std::u16string(role_) + u".");
    }
    HostFailure noArgument(std::u16string_view member) const {
        return fail(u"\"" + std::u16string(member) + u"\" takes no argument.");
    }

  protected:
    // A null backend is not allowed: the body calls it at once, and later calls use it without a
    // test.
    ModelObject(std::shared_ptr<HostBackend> backend, const Guid& interfaceId,
                std::u16string_view role)
        : backend_(std::move(backend)), interfaceId_(interfaceId), role_(role) {
        backend_->objectCreated();
    }

    // The by-name members of this object; by default it knows none.
    virtual HostResult<Variant> invokeMember(std::u16string_view member, std::span<Argument>) {
        return unknownMember(member);
    }

  private:
    // Handed on to each child object, so the backend lives at least as long as the last object
    // made from it.
    std::shared_ptr<HostBackend> backend_;
    Guid interfaceId_;
    // A view, not a copy: the text must outlive the object. The classes here pass string literals,
    // which do.
    std::u16string_view role_;
};

// A colour: free (the client's own, like the working colour), or bound to
// the fill or outline colour of a shape. Each operation reads the colour,
// works on it with the arithmetic of HostColor.h and writes it back.
class ModelColor final : public ModelObject, public ColorInterface {
  public:
    // A free colour. Its value lives in value_, and part_ plays no role.
    ModelColor(std::shared_ptr<HostBackend> backend, HostColor value)
        : ModelObject(std::move(backend), kColorInterface, u"color"), value_(value) {}
    // A bound colour. It keeps no copy: reads and writes go to the shape, so it shows later
    // changes to that shape, and two colours bound to the same part act on the same thing.
    ModelColor(std::shared_ptr<HostBackend> backend, std::shared_ptr<BackendShape> shape,
               ShapePart part)
        : ModelObject(std::move(backend), kColorInterface, u"color"),
          shape_(std::move(shape)),
          part_(part) {}

    HostResult<std::int32_t> ModelCode() override {
        // A shape limited to RGB gives model 5 without its colour being read, though still through
        // step(), so a lost host fails the call.
        if (rgbOnly()) {
            // The number is wrapped explicitly because step() takes its return type from the
            // lambda and must be able to return a failure as well.
            return step([] { return HostResult<std::int32_t>(kModelRgb); });
        }
        HostResult<HostColor> c = readColor();
        TINTWICK_RETURN_IF_FAILED(c);
        return c.value().model;
    }

    HostStatus ToRGB() override {
        // There is nothing to convert, so the shape is neither read nor written.
        if (rgbOnly()) {
            return step([] { return HostStatus(); });
        }
        HostResult<HostColor> c = readColor();
        TINTWICK_RETURN_IF_FAILED(c);
        // The result is written back even if it equals what was read, as it does for a colour with
        // no screen colour.
        return writeColor(ConvertToRgb(c.value()));
    }

    HostStatus SetRGB(std::int32_t red, std::int32_t green, std::int32_t blue) override {
        // The range test comes before the alive test, so a bad component is reported even if the
        // host has gone. For example (0, 255, 256) is refused at 256 and nothing is written, while
        // 255 passes.
        for (std::int32_t component : {red, green, blue}) {
            if (component < 0 || component > 255) {
                return fail(u"a color component lies outside 0 to 255.");
            }
        }
        return writeColor(RgbColor(red, green, blue));
    }

    // Red, green and blue are three separate reads of the colour, so a change between the calls
    // can mix two colours. The values come from the screen colour; a CMYK colour can be asked for
    // its red and stays CMYK.
    HostResult<std::int32_t> RedValue() override { return screen(&Rgb::red); }
    HostResult<std::int32_t> GreenValue() override { return screen(&Rgb::green); }
    HostResult<std::int32_t> BlueValue() override { return screen(&Rgb::blue); }

    // These eight targets have a conversion from RGB, which convert() relies on.
    HostStatus ToCMYK() override { return convert(kModelCmyk); }
    HostStatus ToCMY() override { return convert(kModelCmy); }
    HostStatus ToHSB() override { return convert(kModelHsb); }
    HostStatus ToHLS() override { return convert(kModelHls); }
    HostStatus ToBW() override { return convert(kModelBlackWhite); }
    HostStatus ToGray() override { return convert(kModelGray); }
    HostStatus ToYIQ() override { return convert(kModelYiq); }
    HostStatus ToLab() override { return convert(kModelLab); }

    HostStatus CopyFrom(ColorInterface& other) override {
        // A colour of some other implementation makes the cast give null, which copyFrom refuses
        // as foreign.
        return copyFrom(dynamic_cast<ModelColor*>(&other));
    }

  protected:
    // "CopyAssign": this colour takes the one argument's colour; the
    // by-reference argument is left holding the same colour.
    HostResult<Variant> invokeMember(std::u16string_view member,
                                     std::span<Argument> arguments) override {
        if (member != kCopyAssignMember) {
            return unknownMember(member);
        }
        if (arguments.size() != 1) {
            return fail(u"\"" + std::u16string(kCopyAssignMember) + u"\" takes one color.");
        }
        // The reference is held in a local so that the source stays alive while copyFrom works
        // through a raw pointer. A null reference, or an object that is no ModelColor, casts to
        // null and is refused there.
        const ObjectRef source = ObjectIn(arguments[0].value);
        HostStatus copied = copyFrom(dynamic_cast<ModelColor*>(source.get()));
        TINTWICK_RETURN_IF_FAILED(copied);
        return Variant{};
    }

  private:
    // The null test guards the call: a free colour has no shape and is not limited to RGB.
    bool rgbOnly() const { return shape_ && shape_->rgbOnly(); }

    // The one way to the stored colour, for free and bound colours alike. Even a free colour,
    // whose value is held here, cannot be read once the host has gone.
    HostResult<HostColor> readColor() {
        return step([&]() -> HostResult<HostColor> {
            if (!shape_) {
                return value_;
            }
            return shape_->readColor(part_);
        });
    }

    // The counterpart of readColor. A free colour changes only this object; a bound one changes
    // the shape, and the backend's failure is passed on.
    HostStatus writeColor(const HostColor& value) {
        return step([&]() -> HostStatus {
            if (!shape_) {
                value_ = value;
                return {};
            }
            return shape_->writeColor(part_, value);
        });
    }

    HostStatus copyFrom(ModelColor* source) {
        // The null test must stay first, because the second test dereferences the source.
        if (!source || !backend()->sameHost(*source->backend())) {
            return fail(std::u16string(kForeignColorReason));
        }
        // The source is read in full before this colour is written, so a failed read leaves this
        // colour as it was. Model and components are taken unconverted: a CMYK source makes this
        // colour CMYK.
        HostResult<HostColor> c = source->readColor();
        TINTWICK_RETURN_IF_FAILED(c);
        return writeColor(c.value());
    }

    // Takes a pointer to the wanted member of Rgb, so the three getters share one path. A colour
    // without a screen colour, such as a user ink, is a failure here, whereas convert() lets it
    // pass unchanged.
    HostResult<std::int32_t> screen(std::int32_t Rgb::*component) {
        HostResult<HostColor> c = readColor();
        TINTWICK_RETURN_IF_FAILED(c);
        const std::optional<Rgb> rgb = ScreenRgb(c.value());
        if (!rgb) {
            return fail(u"the color has no screen color.");
        }
        return (*rgb).*component;
    }

    // Into another model by way of the screen colour, as the model's
    // conversion. A colour without one stays as it is, as ToRGB leaves it.
    HostStatus convert(std::int32_t model) {
        // There is no shortcut for a colour already in the target model: ToCMYK on a CMYK colour
        // also goes through RGB, and rounding may alter its components.
        HostResult<HostColor> c = readColor();
        TINTWICK_RETURN_IF_FAILED(c);
        const std::optional<Rgb> rgb = ScreenRgb(c.value());
        if (!rgb) {
            return {};
        }
        // Dereferenced without a test, so the model must be one that ConvertFromRgb supports.
        // Passing kModelSpot, for example, would dereference an empty optional, which is undefined
        // behaviour.
        return writeColor(*ConvertFromRgb(*rgb, model));
    }

    // Decides the kind of colour: null means free, with value_ in use; set means bound, with part_
    // in use.
    std::shared_ptr<BackendShape> shape_;
    ShapePart part_ = ShapePart::Fill;
    HostColor value_;
};

// A shape's fill or outline: its kind and its colour, on the typed route
// and by name, where "Type" reads the kind and the colour's own member (a
// fill's "UniformColor", an outline's "Color") the colour; neither takes an
// argument.
struct PartAccess {
    // ModelFill and ModelOutline fill these three fields by position, so their order matters.
    std::shared_ptr<BackendShape> shape;
    ShapePart part;
    std::u16string_view colorMember;

    // The owning object is passed in because it holds the backend and step(); this struct has
    // neither.
    HostResult<std::int32_t> kind(ModelObject& self) {
        return self.step([&] { return shape->kind(part); });
    }

    HostResult<std::shared_ptr<ColorInterface>> colour(ModelObject& self) {
        return self.step([&]() -> HostResult<std::shared_ptr<ColorInterface>> {
            // The shape is asked for first, so a failure shows now and not at the first use of the
            // colour. The colour's value is not read here.
            HostStatus reached = shape->reach();
            TINTWICK_RETURN_IF_FAILED(reached);
            return std::shared_ptr<ColorInterface>(
                std::make_shared<ModelColor>(self.backend(), shape, part));
        });
    }

    HostResult<Variant> invoke(ModelObject& self, std::u16string_view member,
                               std::span<Argument> arguments) {
        // The name is checked before the arguments, so an unknown member is reported as unknown
        // even if arguments came with it.
        if (member != kTypeMember && member != colorMember) {
            return self.unknownMember(member);
        }
        if (!arguments.empty()) {
            return self.noArgument(member);
        }
        if (member == kTypeMember) {
            HostResult<std::int32_t> k = kind(self);
            TINTWICK_RETURN_IF_FAILED(k);
            return Variant(k.value());
        }
        HostResult<std::shared_ptr<ColorInterface>> c = colour(self);
        TINTWICK_RETURN_IF_FAILED(c);
        return Variant(ObjectRef(std::move(c).value()));
    }
};

// The fill of a shape. It holds no fill data, only the way to the shape, so kind and colour are
// asked for anew on each call.
class ModelFill final : public ModelObject, public FillInterface {
  public:
    ModelFill(std::shared_ptr<HostBackend> backend, std::shared_ptr<BackendShape> shape)
        : ModelObject(std::move(backend), kFillInterface, u"fill"),
          part_{std::move(shape), ShapePart::Fill, kUniformColorMember} {}

    HostResult<std::int32_t> FillKind() override { return part_.kind(*this); }
    HostResult<std::shared_ptr<ColorInterface>> FillColor() override { return part_.colour(*this); }

  protected:
    HostResult<Variant> invokeMember(std::u16string_view member,
                                     std::span<Argument> arguments) override {
        return part_.invoke(*this, member, arguments);
    }

  private:
    PartAccess part_;
};

// The outline of a shape, built like ModelFill; only the part, the interface, the role and the
// colour's member name differ.
class ModelOutline final : public ModelObject, public OutlineInterface {
  public:
    ModelOutline(std::shared_ptr<HostBackend> backend, std::shared_ptr<BackendShape> shape)
        : ModelObject(std::move(backend), kOutlineInterface, u"outline"),
          part_{std::move(shape), ShapePart::Outline, kColorMember} {}

    HostResult<std::int32_t> OutlineKind() override { return part_.kind(*this); }
    HostResult<std::shared_ptr<ColorInterface>> OutlineColor() override {
        return part_.colour(*this);
    }

  protected:
    HostResult<Variant> invokeMember(std::u16string_view member,
                                     std::span<Argument> arguments) override {
        return part_.invoke(*this, member, arguments);
    }

  private:
    PartAccess part_;
};

// A selected shape, from which the fill and outline are reached. The typed calls and the by-name
// members both go through part(), so they check and fail alike.
class ModelShape final : public ModelObject, public ShapeInterface {
  public:
    ModelShape(std::shared_ptr<HostBackend> backend, std::shared_ptr<BackendShape> shape)
        : ModelObject(std::move(backend), kShapeInterface, u"shape"), shape_(std::move(shape)) {}

    HostResult<std::shared_ptr<FillInterface>> ShapeFill() override {
        return part<FillInterface, ModelFill>();
    }
    HostResult<std::shared_ptr<OutlineInterface>> ShapeOutline() override {
        return part<OutlineInterface, ModelOutline>();
    }

  protected:
    HostResult<Variant> invokeMember(std::u16string_view member,
                                     std::span<Argument> arguments) override {
        if (member != kFillMember && member != kOutlineMember) {
            return unknownMember(member);
        }
        if (!arguments.empty()) {
            return noArgument(member);
        }
        if (member == kFillMember) {
            return AsVariant(part<FillInterface, ModelFill>());
        }
        return AsVariant(part<OutlineInterface, ModelOutline>());
    }

  private:
    template <class I>
    static HostResult<Variant> AsVariant(HostResult<std::shared_ptr<I>>&& object) {
        // A failure passes through unchanged; only a success is moved out and wrapped as an
        // object.
        TINTWICK_RETURN_IF_FAILED(object);
        return Variant(ObjectRef(std::move(object).value()));
    }

    template <class I, class Part>
    HostResult<std::shared_ptr<I>> part() {
        return step([&]() -> HostResult<std::shared_ptr<I>> {
            HostStatus reached = shape_->reach();
            TINTWICK_RETURN_IF_FAILED(reached);
            return std::shared_ptr<I>(std::make_shared<Part>(backend(), shape_));
        });
    }

    std::shared_ptr<BackendShape> shape_;
};

// The selected shapes, one at a time, of those counted when it was made.
class ModelEnumerator final : public Enumerator {
  public:
    // This class is not a ModelObject, so it reports its own creation and release to the backend
    // and makes its own alive test in Next().
    ModelEnumerator(std::shared_ptr<HostBackend> backend,
                    std::shared_ptr<BackendSelection> selection, std::int32_t count)
        : backend_(std::move(backend)), selection_(std::move(selection)), count_(count) {
        backend_->objectCreated();
    }
    ~ModelEnumerator() override { backend_->objectReleased(); }

    HostResult<std::optional<Variant>> Next() override {
        if (!backend_->alive()) {
            return failure(std::u16string(backend_->goneReason()), true);
        }
        // An empty optional marks the end, which is distinct from a failure. Further calls give
        // the end again while the host is alive.
        if (position_ >= count_) {
            return std::optional<Variant>();
        }
        HostResult<std::shared_ptr<BackendShape>> shape = selection_->shape(position_);
        TINTWICK_RETURN_IF_FAILED(shape);
        // Moves on only after a successful fetch, so a failed one is tried again at the same
        // position. A null entry is passed over: with a count of 3 and a null at position 1, that
        // call fails, the next fetches position 2, and the one after reports the end.
        ++position_;
        if (!shape.value()) {
            return failure(std::u16string(kSelectedNotAShapeReason), false);
        }
        return std::optional<Variant>(
            Variant(ObjectRef(std::make_shared<ModelShape>(backend_, std::move(shape).value()))));
    }

  private:
    static HostFailure failure(std::u16string reason, bool gone) {
        return HostFailure{std::move(reason), gone};
    }

    std::shared_ptr<HostBackend> backend_;
    std::shared_ptr<BackendSelection> selection_;
    // Fixed at creation: shapes added to the selection later do not lengthen the walk.
    std::int32_t count_;
    std::int32_t position_ = 0;
};

// The collection of selected shapes. It overrides no by-name members, so a by-name call is
// answered as unknown; it is used through the count and the enumerator.
class ModelSelection final : public ModelObject, public ShapeCollectionInterface {
  public:
    ModelSelection(std::shared_ptr<HostBackend> backend,
                   std::shared_ptr<BackendSelection> selection)
        : ModelObject(std::move(backend), kShapeCollectionInterface, u"selected shapes"),
          selection_(std::move(selection)) {}

    HostResult<std::int32_t> ShapeCount() override {
        // Asked from the backend on each call, unlike the count an enumerator keeps.
        return step([&] { return selection_->count(); });
    }

    HostResult<std::shared_ptr<Enumerator>> newEnum() override {
        return step([&]() -> HostResult<std::shared_ptr<Enumerator>> {
            // Counting here lets a failure surface when the enumerator is requested, before any
            // shape is fetched.
            HostResult<std::int32_t> count = selection_->count();
            TINTWICK_RETURN_IF_FAILED(count);
            return std::shared_ptr<Enumerator>(
                std::make_shared<ModelEnumerator>(backend(), selection_, count.value()));
        });
    }

  private:
    std::shared_ptr<BackendSelection> selection_;
};

// The document, which asks the backend for its selection on each call and so keeps none between
// calls. Like the collection, it knows no by-name members.
class ModelDocument final : public ModelObject, public DocumentInterface {
  public:
    ModelDocument(std::shared_ptr<HostBackend> backend, std::shared_ptr<BackendDocument> document)
        : ModelObject(std::move(backend), kDocumentInterface, u"document"),
          document_(std::move(document)) {}

    HostResult<std::shared_ptr<ShapeCollectionInterface>> SelectedShapes() override {
        return step([&]() -> HostResult<std::shared_ptr<ShapeCollectionInterface>> {
            HostResult<std::shared_ptr<BackendSelection>> selection = document_->selection();
            TINTWICK_RETURN_IF_FAILED(selection);
            return std::shared_ptr<ShapeCollectionInterface>(
                std::make_shared<ModelSelection>(backend(), std::move(selection).value()));
        });
    }

    // The first selected shape: the one the set path also writes first.
    HostResult<std::shared_ptr<ShapeInterface>> SelectionShape() override {
        return step([&]() -> HostResult<std::shared_ptr<ShapeInterface>> {
            HostResult<std::shared_ptr<BackendSelection>> selection = document_->selection();
            TINTWICK_RETURN_IF_FAILED(selection);
            HostResult<std::int32_t> count = selection.value()->count();
            TINTWICK_RETURN_IF_FAILED(count);
            // Tested before the fetch, so position 0 is requested only if the selection has at
            // least one entry.
            if (count.value() <= 0) {
                return BackendFailure(std::u16string(kNothingSelectedReason));
            }
            HostResult<std::shared_ptr<BackendShape>> shape = selection.value()->shape(0);
            TINTWICK_RETURN_IF_FAILED(shape);
            // A null first entry gives the same reason as an empty selection, whereas the
            // enumerator reports it as not being a shape.
            if (!shape.value()) {
                return BackendFailure(std::u16string(kNothingSelectedReason));
            }
            return std::shared_ptr<ShapeInterface>(
                std::make_shared<ModelShape>(backend(), std::move(shape).value()));
        });
    }

  private:
    std::shared_ptr<BackendDocument> document_;
};

// The root of the tree. It holds nothing but the backend and passes the switch and the document
// request on to it.
class ModelApplication final : public ModelObject, public ApplicationInterface {
  public:
    explicit ModelApplication(std::shared_ptr<HostBackend> backend)
        : ModelObject(std::move(backend), kApplicationInterface, u"application") {}

    HostStatus StartSwitch(bool on) override {
        return step([&] { return backend()->startSwitch(on); });
    }

    // The result is an untyped reference; a caller gets the typed document by querying it for
    // kDocumentInterface, the one identifier ModelDocument answers.
    HostResult<ObjectRef> CurrentDocument() override {
        return step([&]() -> HostResult<ObjectRef> {
            HostResult<std::shared_ptr<BackendDocument>> document = backend()->currentDocument();
            TINTWICK_RETURN_IF_FAILED(document);
            return ObjectRef(
                std::make_shared<ModelDocument>(backend(), std::move(document).value()));
        });
    }
};

}  // namespace

// The backend must not be null, as construction already calls it. Documents, shapes and colours
// reached from the returned object share this backend.
std::shared_ptr<HostObject> MakeHostApplication(std::shared_ptr<HostBackend> backend) {
    return std::make_shared<ModelApplication>(std::move(backend));
}

// Makes a free colour from a copy of the value, so later changes to it reach neither a shape nor
// the caller's value.
std::shared_ptr<HostObject> MakeHostColor(std::shared_ptr<HostBackend> backend,
                                          const HostColor& value) {
    return std::make_shared<ModelColor>(std::move(backend), value);
}

}  // namespace tintwick
