#include "RecordingHost.h"

#include <utility>

#include "automation/HostIdentifiers.h"

namespace tintwick::test {

std::string IdentifierName(const Guid& id) {
    struct Known {
        const Guid* id;
        const char* name;
    };
    static const Known kKnown[] = {
        {&kApplicationClass, "application class"},
        {&kColorClass, "color class"},
        {&kApplicationInterface, "application interface"},
        {&kColorInterface, "color interface"},
        {&kDocumentInterface, "document interface"},
        {&kShapeCollectionInterface, "shape collection interface"},
        {&kShapeInterface, "shape interface"},
        {&kFillInterface, "fill interface"},
        {&kOutlineInterface, "outline interface"},
    };
    for (const Known& k : kKnown) {
        if (*k.id == id) {
            return k.name;
        }
    }
    return Narrow(GuidText(id));
}

namespace {

const char* RouteWord(Route route) {
    switch (route) {
        case Route::Creation:
            return "create";
        case Route::Query:
            return "query";
        case Route::Typed:
            return "typed";
        case Route::ByName:
            return "name";
        case Route::Enumeration:
            return "enum";
        case Route::BoxText:
            return "box";
    }
    return "?";
}

}  // namespace

std::string RecordedStep::text() const {
    return std::string(RouteWord(route)) + ": " + object + "." + operation + "(" + arguments + ")";
}

struct Recorder::State {
    std::vector<std::string> log;
    std::vector<RecordedStep> steps;
    int failAt = 0;
    std::u16string reason;
    bool hostGone = false;
    int live = 0;
    std::function<void(std::size_t)> hook;

    void add(std::string entry) {
        if (hook) {
            hook(log.size());
        }
        log.push_back(std::move(entry));
    }

    // Logs the step; gives the planned failure when this is the failing one.
    std::optional<HostFailure> enter(Route route, std::string object, std::string operation,
                                     std::string arguments) {
        RecordedStep step{route, std::move(object), std::move(operation), std::move(arguments)};
        add(step.text());
        steps.push_back(step);
        if (static_cast<int>(steps.size()) == failAt) {
            return HostFailure{
                {Widen(step.object), Widen(step.operation), route}, reason, hostGone};
        }
        return std::nullopt;
    }
};

Recorder::Recorder() : state_(std::make_shared<State>()) {}

void Recorder::failAt(int step, std::u16string reason, bool hostGone) {
    state_->failAt = step;
    state_->reason = std::move(reason);
    state_->hostGone = hostGone;
}

void Recorder::clear() {
    state_->log.clear();
    state_->steps.clear();
    state_->failAt = 0;
}

const std::vector<std::string>& Recorder::log() const {
    return state_->log;
}
const std::vector<RecordedStep>& Recorder::steps() const {
    return state_->steps;
}
void Recorder::note(std::string entry) {
    state_->add(std::move(entry));
}
void Recorder::onEntry(std::function<void(std::size_t)> hook) {
    state_->hook = std::move(hook);
}
int Recorder::liveWrappers() const {
    return state_->live;
}

namespace {

using State = Recorder::State;

// What an object reached by `operation` from an object labelled `parent` is.
std::string ChildLabel(const std::string& parent, std::string_view operation) {
    if (operation == "CurrentDocument")
        return "document";
    if (operation == "SelectedShapes")
        return "selected shapes";
    if (operation == "NewEnum")
        return "enumerator";
    if (operation == "SelectionShape" || operation == "Next")
        return "shape";
    if (operation == "ShapeFill" || operation == "Fill")
        return "fill";
    if (operation == "ShapeOutline" || operation == "Outline")
        return "outline";
    if (operation == "FillColor" || operation == "UniformColor")
        return "fill color";
    if (operation == "OutlineColor" || operation == "Color")
        return "outline color";
    return parent;
}

class RecordingObject;
ObjectRef Wrap(const std::shared_ptr<State>& state, ObjectRef inner, std::string label);

HostFailure NotAnswered(const std::string& label, std::string_view operation) {
    return HostFailure{{Widen(label), Widen(operation), Route::Typed},
                       u"the wrapped object does not answer this interface.",
                       false};
}

class RecordingEnumerator final : public Enumerator {
  public:
    RecordingEnumerator(std::shared_ptr<State> state, std::shared_ptr<Enumerator> inner)
        : state_(std::move(state)), inner_(std::move(inner)) {
        ++state_->live;
    }
    ~RecordingEnumerator() override { --state_->live; }

    HostResult<std::optional<Variant>> Next() override {
        if (auto failure = state_->enter(Route::Enumeration, "enumerator", "Next", "")) {
            return *failure;
        }
        HostResult<std::optional<Variant>> next = inner_->Next();
        if (next && next.value()) {
            if (ObjectRef object = ObjectIn(*next.value())) {
                return std::optional<Variant>(Variant(Wrap(state_, object, "shape")));
            }
        }
        return next;
    }

  private:
    std::shared_ptr<State> state_;
    std::shared_ptr<Enumerator> inner_;
};

class RecordingObject final : public ApplicationInterface,
                              public DocumentInterface,
                              public ShapeCollectionInterface,
                              public ShapeInterface,
                              public FillInterface,
                              public OutlineInterface,
                              public ColorInterface {
  public:
    RecordingObject(std::shared_ptr<State> state, ObjectRef inner, std::string label)
        : state_(std::move(state)), inner_(std::move(inner)), label_(std::move(label)) {
        ++state_->live;
    }
    ~RecordingObject() override { --state_->live; }

    const ObjectRef& inner() const { return inner_; }
    const std::string& label() const { return label_; }

    HostResult<ObjectRef> queryInterface(const Guid& interfaceId) override {
        if (auto failure = state_->enter(Route::Query, label_, "QueryInterface",
                                         IdentifierName(interfaceId))) {
            return *failure;
        }
        HostResult<ObjectRef> answer = inner_->queryInterface(interfaceId);
        if (!answer) {
            return answer;
        }
        return Wrap(state_, answer.value(), label_);
    }

    HostResult<Variant> invoke(std::u16string_view member, std::span<Argument> arguments) override {
        std::string text;
        std::vector<Argument> unwrapped;
        std::vector<RecordingObject*> originals;
        for (const Argument& a : arguments) {
            if (!text.empty()) {
                text += ", ";
            }
            if (a.byReference) {
                text += "&";
            }
            text += Describe(a.value);
            RecordingObject* wrapper = dynamic_cast<RecordingObject*>(ObjectIn(a.value).get());
            originals.push_back(wrapper);
            unwrapped.push_back(wrapper ? Argument{Variant(wrapper->inner_), a.byReference} : a);
        }
        if (auto failure = state_->enter(Route::ByName, label_, Narrow(member), text)) {
            return *failure;
        }
        HostResult<Variant> result = inner_->invoke(member, unwrapped);
        // Hand back what the host left in the by-reference arguments, wrapped.
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (!arguments[i].byReference) {
                continue;
            }
            const ObjectRef back = ObjectIn(unwrapped[i].value);
            if (originals[i] && back == originals[i]->inner_) {
                continue;  // the same object: keep the caller's handle
            }
            arguments[i].value =
                back ? Variant(Wrap(state_, back, originals[i] ? originals[i]->label_ : label_))
                     : unwrapped[i].value;
        }
        if (result) {
            if (ObjectRef object = ObjectIn(result.value())) {
                return Variant(Wrap(state_, object, ChildLabel(label_, Narrow(member))));
            }
        }
        return result;
    }

    HostResult<std::shared_ptr<Enumerator>> newEnum() override {
        if (auto failure = state_->enter(Route::Enumeration, label_, "NewEnum", "")) {
            return *failure;
        }
        HostResult<std::shared_ptr<Enumerator>> opened = inner_->newEnum();
        if (!opened || !opened.value()) {
            return opened;
        }
        return std::shared_ptr<Enumerator>(
            std::make_shared<RecordingEnumerator>(state_, opened.value()));
    }

    // Application.
    HostStatus StartSwitch(bool on) override {
        return call<ApplicationInterface>("StartSwitch", on ? "true" : "false",
                                          [&](auto& i) { return i.StartSwitch(on); });
    }
    HostResult<ObjectRef> CurrentDocument() override {
        HostResult<ObjectRef> r = call<ApplicationInterface>(
            "CurrentDocument", "", [](auto& i) { return i.CurrentDocument(); });
        if (r && r.value()) {
            return Wrap(state_, r.value(), "document");
        }
        return r;
    }

    // Document.
    HostResult<std::shared_ptr<ShapeCollectionInterface>> SelectedShapes() override {
        return wrapped(call<DocumentInterface>("SelectedShapes", "",
                                               [](auto& i) { return i.SelectedShapes(); }),
                       "selected shapes");
    }
    HostResult<std::shared_ptr<ShapeInterface>> SelectionShape() override {
        return wrapped(call<DocumentInterface>("SelectionShape", "",
                                               [](auto& i) { return i.SelectionShape(); }),
                       "shape");
    }

    // Collection.
    HostResult<std::int32_t> ShapeCount() override {
        return call<ShapeCollectionInterface>("ShapeCount", "",
                                              [](auto& i) { return i.ShapeCount(); });
    }

    // Shape.
    HostResult<std::shared_ptr<FillInterface>> ShapeFill() override {
        return wrapped(call<ShapeInterface>("ShapeFill", "", [](auto& i) { return i.ShapeFill(); }),
                       "fill");
    }
    HostResult<std::shared_ptr<OutlineInterface>> ShapeOutline() override {
        return wrapped(
            call<ShapeInterface>("ShapeOutline", "", [](auto& i) { return i.ShapeOutline(); }),
            "outline");
    }

    // Fill and outline.
    HostResult<std::int32_t> FillKind() override {
        return call<FillInterface>("FillKind", "", [](auto& i) { return i.FillKind(); });
    }
    HostResult<std::shared_ptr<ColorInterface>> FillColor() override {
        return wrapped(call<FillInterface>("FillColor", "", [](auto& i) { return i.FillColor(); }),
                       "fill color");
    }
    HostResult<std::int32_t> OutlineKind() override {
        return call<OutlineInterface>("OutlineKind", "", [](auto& i) { return i.OutlineKind(); });
    }
    HostResult<std::shared_ptr<ColorInterface>> OutlineColor() override {
        return wrapped(
            call<OutlineInterface>("OutlineColor", "", [](auto& i) { return i.OutlineColor(); }),
            "outline color");
    }

    // Colour.
    HostResult<std::int32_t> ModelCode() override {
        return call<ColorInterface>("ModelCode", "", [](auto& i) { return i.ModelCode(); });
    }
    HostStatus ToRGB() override {
        return call<ColorInterface>("ToRGB", "", [](auto& i) { return i.ToRGB(); });
    }
    HostStatus SetRGB(std::int32_t red, std::int32_t green, std::int32_t blue) override {
        return call<ColorInterface>(
            "SetRGB",
            std::to_string(red) + ", " + std::to_string(green) + ", " + std::to_string(blue),
            [&](auto& i) { return i.SetRGB(red, green, blue); });
    }
    HostResult<std::int32_t> RedValue() override {
        return call<ColorInterface>("RedValue", "", [](auto& i) { return i.RedValue(); });
    }
    HostResult<std::int32_t> GreenValue() override {
        return call<ColorInterface>("GreenValue", "", [](auto& i) { return i.GreenValue(); });
    }
    HostResult<std::int32_t> BlueValue() override {
        return call<ColorInterface>("BlueValue", "", [](auto& i) { return i.BlueValue(); });
    }
    HostStatus ToCMYK() override { return convert("ToCMYK", &ColorInterface::ToCMYK); }
    HostStatus ToCMY() override { return convert("ToCMY", &ColorInterface::ToCMY); }
    HostStatus ToHSB() override { return convert("ToHSB", &ColorInterface::ToHSB); }
    HostStatus ToHLS() override { return convert("ToHLS", &ColorInterface::ToHLS); }
    HostStatus ToBW() override { return convert("ToBW", &ColorInterface::ToBW); }
    HostStatus ToGray() override { return convert("ToGray", &ColorInterface::ToGray); }
    HostStatus ToYIQ() override { return convert("ToYIQ", &ColorInterface::ToYIQ); }
    HostStatus ToLab() override { return convert("ToLab", &ColorInterface::ToLab); }

    HostStatus CopyFrom(ColorInterface& other) override {
        auto* wrapper = dynamic_cast<RecordingObject*>(&other);
        ColorInterface* source =
            wrapper ? dynamic_cast<ColorInterface*>(wrapper->inner_.get()) : &other;
        return call<ColorInterface>("CopyFrom", wrapper ? wrapper->label_ : "unwrapped color",
                                    [&](auto& i) -> HostStatus {
                                        if (!source) {
                                            return NotAnswered(label_, "CopyFrom");
                                        }
                                        return i.CopyFrom(*source);
                                    });
    }

  private:
    static std::string Describe(const Variant& value) {
        if (auto* object = std::get_if<ObjectRef>(&value)) {
            auto* wrapper = dynamic_cast<RecordingObject*>(object->get());
            return wrapper ? wrapper->label_ : "object";
        }
        if (auto* i = std::get_if<std::int32_t>(&value)) {
            return std::to_string(*i);
        }
        if (auto* b = std::get_if<bool>(&value)) {
            return *b ? "true" : "false";
        }
        if (auto* d = std::get_if<double>(&value)) {
            return std::to_string(*d);
        }
        if (auto* s = std::get_if<std::u16string>(&value)) {
            return "\"" + Narrow(*s) + "\"";
        }
        return "empty";
    }

    template <class I, class F>
    auto call(std::string_view operation, std::string arguments, F&& forward)
        -> decltype(forward(std::declval<I&>())) {
        using Result = decltype(forward(std::declval<I&>()));
        if (auto failure =
                state_->enter(Route::Typed, label_, std::string(operation), std::move(arguments))) {
            return Result(*failure);
        }
        I* typed = dynamic_cast<I*>(inner_.get());
        if (!typed) {
            return Result(NotAnswered(label_, operation));
        }
        return forward(*typed);
    }

    HostStatus convert(std::string_view operation, HostStatus (ColorInterface::*method)()) {
        return call<ColorInterface>(operation, "", [&](auto& i) { return (i.*method)(); });
    }

    template <class T>
    HostResult<std::shared_ptr<T>> wrapped(HostResult<std::shared_ptr<T>> result,
                                           const std::string& label) {
        if (!result || !result.value()) {
            return result;
        }
        return std::dynamic_pointer_cast<T>(Wrap(state_, result.value(), label));
    }

    std::shared_ptr<State> state_;
    ObjectRef inner_;
    std::string label_;
};

ObjectRef Wrap(const std::shared_ptr<State>& state, ObjectRef inner, std::string label) {
    if (!inner) {
        return nullptr;
    }
    return std::make_shared<RecordingObject>(state, std::move(inner), std::move(label));
}

}  // namespace

RecordingClassFactory::RecordingClassFactory(ClassFactory& inner, Recorder& recorder)
    : inner_(inner), state_(recorder.state_) {}

HostResult<ObjectRef> RecordingClassFactory::createInstance(const Guid& classId,
                                                            const Guid& interfaceId) {
    const std::string label = classId == kApplicationClass ? "application"
                              : classId == kColorClass     ? "working color"
                                                           : "object";
    if (auto failure =
            state_->enter(Route::Creation, label, "CreateObject",
                          IdentifierName(classId) + ", " + IdentifierName(interfaceId))) {
        return *failure;
    }
    HostResult<ObjectRef> created = inner_.createInstance(classId, interfaceId);
    if (!created) {
        return created;
    }
    return Wrap(state_, created.value(), label);
}

}  // namespace tintwick::test
