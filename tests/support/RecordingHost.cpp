/*
 * Wraps a class factory, and the objects reached through it, in proxies that log each host call
 * and can make a chosen one fail. createInstance wraps the first object; query, by-name,
 * enumeration and typed calls then go through State::enter, on to the inner object, and back with
 * the object they give wrapped in turn. Wrappers among the arguments are replaced by their inner
 * objects first, so the host sees its own objects. Recorder, factory and wrappers share one State,
 * which lives until the last of them is gone.
 */
#include "RecordingHost.h"

#include <tuple>
#include <type_traits>
#include <utility>

#include "automation/HostIdentifiers.h"
#include "automation/HostOperations.h"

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
    // Compares by value, so a copy of an identifier is found too. An unknown one gives its GUID
    // text.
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
    // A value without a case above still gives the log line a first word.
    return "?";
}

}  // namespace

std::string RecordedStep::text() const {
    return std::string(RouteWord(route)) + ": " + object + "." + operation + "(" + arguments + ")";
}

// The log takes host steps and notes, steps takes host steps alone, so the same index can mean
// different entries in the two. A failAt of 0 plans no failure, since the count it is compared
// with is at least 1.
struct Recorder::State {
    std::vector<std::string> log;
    std::vector<RecordedStep> steps;
    int failAt = 0;
    std::u16string reason;
    bool hostGone = false;
    int live = 0;
    std::function<void(std::size_t)> hook;

    // The hook runs before the push, so the size it is given is the index the new entry will have.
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
        // The step is already counted here, which makes failAt 1-based and leaves a refused step
        // in both lists. The test is for equality: with failAt 3 the third step fails and the
        // fourth goes through again.
        if (static_cast<int>(steps.size()) == failAt) {
            return HostFailure{reason, hostGone};
        }
        return std::nullopt;
    }
};

Recorder::Recorder() : state_(std::make_shared<State>()) {}

// Steps count from the last clear(), not from this call. With four steps recorded, a plan for step
// 2 can't fire until clear() has run; a plan for step 5 hits the next one.
void Recorder::failAt(int step, std::u16string reason, bool hostGone) {
    state_->failAt = step;
    state_->reason = std::move(reason);
    state_->hostGone = hostGone;
}

// The hook and the live count stay. Wrappers still alive will each take one off the count when
// they go, so resetting it here would drive it below zero.
void Recorder::clear() {
    state_->log.clear();
    state_->steps.clear();
    state_->failAt = 0;
}

// Gives the growing list itself, not a snapshot: later steps add to it and clear() empties it.
const std::vector<std::string>& Recorder::log() const {
    return state_->log;
}
const std::vector<RecordedStep>& Recorder::steps() const {
    return state_->steps;
}
// Notes stay out of steps, so they don't shift which host step a failure plan hits.
void Recorder::note(std::string entry) {
    state_->add(std::move(entry));
}
// Replaces the earlier hook; an empty function turns it off.
void Recorder::onEntry(std::function<void(std::size_t)> hook) {
    state_->hook = std::move(hook);
}
// Counts object and enumerator wrappers together, so a handle still held anywhere keeps it above
// zero.
int Recorder::liveWrappers() const {
    return state_->live;
}

namespace {

using State = Recorder::State;

// What an object reached by `operation` from an object labelled `parent` is.
std::string ChildLabel(const std::string& parent, std::string_view operation) {
    // Typed operations and by-name members are both looked up here, so several labels answer to
    // two names. An operation not listed keeps the parent's label.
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

// Declared ahead because the enumerator below wraps its items before RecordingObject is defined.
class RecordingObject;
ObjectRef Wrap(const std::shared_ptr<State>& state, ObjectRef inner, std::string label);

HostFailure NotAnswered() {
    return HostFailure{u"the wrapped object does not answer this interface."};
}

class RecordingEnumerator final : public Enumerator {
  public:
    RecordingEnumerator(std::shared_ptr<State> state, std::shared_ptr<Enumerator> inner)
        : state_(std::move(state)), inner_(std::move(inner)) {
        ++state_->live;
    }
    ~RecordingEnumerator() override { --state_->live; }

    HostResult<std::optional<Variant>> Next() override {
        // Entered before the inner call, so a planned failure leaves the inner enumerator where it
        // was.
        if (auto failure = state_->enter(Route::Enumeration, "enumerator", "Next", "")) {
            return *failure;
        }
        HostResult<std::optional<Variant>> next = inner_->Next();
        // Two checks: the call worked, and it gave an item. A failure, the end of the list and an
        // item that is not an object go back unchanged.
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

// The wrapper takes the typed operations whatever its inner object supports, so a cast on the
// wrapper proves nothing about the host object. That is why perform casts inner_ instead.
class RecordingObject final : public EveryHostInterface {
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
        // The label stays, as this is the same object under another interface. Each answer gets a
        // new wrapper, so two handles to one host object differ as pointers; only their inner
        // objects compare equal.
        return Wrap(state_, answer.value(), label_);
    }

    HostResult<Variant> invoke(std::u16string_view member, std::span<Argument> arguments) override {
        std::string text;
        // Both lists run parallel to the arguments, so index i means the same argument in all
        // three. The raw pointers in originals stay valid because the caller's arguments hold the
        // wrappers.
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
        // Leaving here keeps the caller's by-reference arguments untouched.
        if (auto failure = state_->enter(Route::ByName, label_, Narrow(member), text)) {
            return *failure;
        }
        // The by-reference arguments are copied back before the result is looked at, so this
        // happens for a failed call as well.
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
            // A replaced object takes the label of the wrapper that was passed in, or this
            // object's label if there was none. The label is read before the assignment lets go of
            // the old wrapper.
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
        // A null enumerator is passed on as it is, so the wrapper can call its inner one without a
        // check.
        if (!opened || !opened.value()) {
            return opened;
        }
        return std::shared_ptr<Enumerator>(
            std::make_shared<RecordingEnumerator>(state_, opened.value()));
    }

    // Every typed operation: logged, then forwarded (see perform).
    TINTWICK_HOST_OPERATIONS(TINTWICK_PERFORM_HOST_OPERATION)

  private:
    // Strings are quoted to tell the text "5" from the number 5. Doubles come out with six
    // decimals, 0.5 as 0.500000.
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

    // A typed argument as the log shows it.
    static std::string DescribeArgument(bool on) { return on ? "true" : "false"; }
    static std::string DescribeArgument(std::int32_t value) { return std::to_string(value); }
    static std::string DescribeArgument(HostObject& object) {
        auto* wrapper = dynamic_cast<RecordingObject*>(&object);
        return wrapper ? wrapper->label_ : "unwrapped color";
    }

    // A typed argument as the wrapped object takes it: a wrapper's inner
    // object, null when that does not answer the parameter's interface.
    template <class T>
    static T* Unwrapped(T& object) {
        // An object that is not a wrapper goes to the host as itself.
        auto* wrapper = dynamic_cast<RecordingObject*>(&object);
        return wrapper ? dynamic_cast<T*>(wrapper->inner_.get()) : &object;
    }
    // Numbers and booleans need this overload, since dynamic_cast does not compile for them. It
    // gives a pointer so that perform can treat all arguments alike.
    template <class T>
    requires std::is_arithmetic_v<T>
    static T* Unwrapped(T& value) { return &value; }

    // Logs the operation, makes it fail when planned, forwards it to the
    // wrapped object and wraps the object it gives.
    template <auto Method, class... Arguments>
    OperationResult<Method> perform(Arguments&... arguments) {
        using Result = OperationResult<Method>;
        const std::string operation(HostOperationOf<Method>().name);
        // The fold below runs left to right and puts the comma before all but the first argument:
        // true and 5 become "true, 5".
        std::string text;
        ((text += (text.empty() ? "" : ", ") + DescribeArgument(arguments)), ...);
        if (auto failure = state_->enter(Route::Typed, label_, operation, std::move(text))) {
            return Result(*failure);
        }
        // Checked after the step is logged, so an operation the inner object does not answer still
        // counts towards failAt.
        auto* typed = dynamic_cast<OperationInterface<Method>*>(inner_.get());
        if (!typed) {
            return Result(NotAnswered());
        }
        const auto inward = std::make_tuple(Unwrapped(arguments)...);
        // One null among the pointers stops the call, because the next statement dereferences them
        // all.
        if (std::apply([](auto*... each) { return ((each == nullptr) || ...); }, inward)) {
            return Result(NotAnswered());
        }
        Result result =
            std::apply([&](auto*... each) { return (typed->*Method)(*each...); }, inward);
        // These results carry no object to wrap. The branch must be constexpr, as the other one
        // needs a result type with an element_type.
        if constexpr (std::is_same_v<Result, HostStatus> ||
                      std::is_same_v<Result, HostResult<std::int32_t>>) {
            return result;
        } else {
            if (!result || !result.value()) {
                return result;
            }
            using Object = typename std::remove_cvref_t<decltype(result.value())>::element_type;
            // Wrap gives a plain ObjectRef, so it is cast back to the pointer type the operation
            // declares. CurrentDocument, for one, comes back labelled "document".
            return std::dynamic_pointer_cast<Object>(
                Wrap(state_, result.value(), ChildLabel(label_, operation)));
        }
    }

    std::shared_ptr<State> state_;
    ObjectRef inner_;
    std::string label_;
};

// Null stays null, so a caller's own null check works as it would without the wrapper.
ObjectRef Wrap(const std::shared_ptr<State>& state, ObjectRef inner, std::string label) {
    if (!inner) {
        return nullptr;
    }
    return std::make_shared<RecordingObject>(state, std::move(inner), std::move(label));
}

}  // namespace

// The inner factory is held by reference and must outlive this one. The state is shared, so the
// Recorder may go first.
RecordingClassFactory::RecordingClassFactory(ClassFactory& inner, Recorder& recorder)
    : inner_(inner), state_(recorder.state_) {}

HostResult<ObjectRef> RecordingClassFactory::createInstance(const Guid& classId,
                                                            const Guid& interfaceId) {
    const std::string label = classId == kApplicationClass ? "application"
                              : classId == kColorClass     ? "working color"
                                                           : "object";
    // Creating the application logs "create: application.CreateObject(application class,
    // application interface)", and a planned failure here means the inner factory is not called.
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
