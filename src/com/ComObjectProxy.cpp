/*
 * Carries the calls made on a host object over to the COM object it wraps. Calls by name go
 * through invoke, which looks the member up and uses IDispatch; the typed operations, generated at
 * the end by a macro, all go through perform and CallTypedMember. Both convert arguments to
 * VARIANTs held in a VariantList, so early returns free them, and convert the answer back. Objects
 * that come out are wrapped in new proxies, and object arguments of typed operations must be such
 * proxies themselves.
 */
#include "com/ComObjectProxy.h"

#include <oleauto.h>

#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "com/ComEnumerator.h"
#include "com/ComResult.h"
#include "com/ComTypedCall.h"
#include "com/ComVariant.h"
#include "text/WideText.h"

#include "automation/HostReasons.h"

using Microsoft::WRL::ComPtr;

namespace tintwick {
namespace {

HostFailure NoObject(std::u16string_view member) {
    return HostFailure{NoObjectForReason(member), false};
}

HostFailure Foreign() {
    return HostFailure{std::u16string(kForeignObjectReason), false};
}

// Owns the variants of one call and clears them however the call ends.
class VariantList {
  public:
    // Each item starts as VT_EMPTY, so the destructor can clear the whole list even when a call
    // stops before filling it.
    explicit VariantList(std::size_t count) : items_(count) {
        for (VARIANT& v : items_) {
            VariantInit(&v);
        }
    }
    ~VariantList() {
        for (VARIANT& v : items_) {
            VariantClear(&v);
        }
    }
    // A member-wise copy would hold the same strings and object pointers, and both lists would
    // then free them.
    VariantList(const VariantList&) = delete;
    VariantList& operator=(const VariantList&) = delete;
    VARIANT& operator[](std::size_t i) { return items_[i]; }
    std::span<VARIANT> all() { return items_; }

  private:
    std::vector<VARIANT> items_;
};

}  // namespace

ComObjectProxy::ComObjectProxy(ComPtr<IUnknown> object) : object_(std::move(object)) {}

HostResult<ObjectRef> ComObjectProxy::queryInterface(const Guid& interfaceId) {
    ComPtr<IUnknown> answer;
    const HRESULT hr = QueryHostInterface(object_.Get(), interfaceId, answer);
    if (FAILED(hr)) {
        // A lost host is reported by its error code, while a refusal by a live object names the
        // interface it lacks.
        if (IsHostGone(hr)) {
            return ComFailure(u"QueryInterface", hr);
        }
        return HostFailure{NoInterfaceReason(interfaceId, u"object", HresultText(hr)), false};
    }
    if (!answer) {
        return NoObject(u"QueryInterface");
    }
    return ObjectRef(std::make_shared<ComObjectProxy>(std::move(answer)));
}

// Runs in four steps: look the name up, build the arguments, invoke, then copy by-reference values
// back into `arguments`. A failure before or during the call itself leaves `arguments` as the
// caller passed them.
HostResult<Variant> ComObjectProxy::invoke(std::u16string_view member,
                                           std::span<Argument> arguments) {
    ComPtr<IDispatch> dispatch;
    if (HRESULT hr = object_.As(&dispatch); FAILED(hr)) {
        return ComFailure(member, hr);
    }
    std::wstring name = ToWide(member);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    if (HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        FAILED(hr)) {
        if (hr == DISP_E_UNKNOWNNAME) {
            return HostFailure{u"the drawing application does not know the member \"" +
                                   std::u16string(member) + u"\".",
                               false};
        }
        return ComFailure(member, hr);
    }
    // The values first, then the arguments that point at them where the
    // host may replace one (by reference).
    VariantList values(arguments.size());
    // Declared after `values` so that it is destroyed first: its by-reference slots point into
    // `values`. Neither list may be resized once those pointers are taken.
    VariantList passed(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (!ToComVariant(arguments[i].value, values[i])) {
            return Foreign();
        }
        // Dispatch arguments go last to first.
        VARIANT& slot = passed[arguments.size() - 1 - i];
        // With three arguments, the first (i = 0) lands in slot 2 and the last in slot 0. A
        // by-reference slot only borrows its value, and clearing it leaves that value alone; a
        // plain slot gets a copy of its own, because both lists clear their items.
        if (arguments[i].byReference) {
            V_VT(&slot) = VT_VARIANT | VT_BYREF;
            V_VARIANTREF(&slot) = &values[i];
        } else {
            VariantCopy(&slot, &values[i]);
        }
    }
    DISPPARAMS parameters{passed.all().data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT badArgument = 0;
    // A read without arguments may be declared as a property or as a method,
    // so it is invoked as either, the way Visual Basic calls it.
    const WORD flags = arguments.empty() ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD;
    HRESULT hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &result,
                                  &exception, &badArgument);
    if (FAILED(hr)) {
        VariantClear(&result);
        return InvokeFailure(member, hr, exception);
    }
    // `values` keeps the caller's order, so index i fits both lists here without reversing. What
    // the host wrote through the reference is found in values[i], not in `passed`.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].byReference) {
            std::optional<Variant> back = FromComVariant(values[i]);
            if (!back) {
                VariantClear(&result);
                return HostFailure{
                    u"the drawing application handed back a value Tintwick cannot "
                    u"read for \"" +
                        std::u16string(member) + u"\".",
                    false};
            }
            arguments[i].value = std::move(*back);
        }
    }
    // The conversion has to come before VariantClear, which frees the string or object the result
    // holds.
    std::optional<Variant> value = FromComVariant(result);
    VariantClear(&result);
    if (!value) {
        return HostFailure{u"the drawing application gave a value Tintwick cannot read for \"" +
                               std::u16string(member) + u"\".",
                           false};
    }
    return std::move(*value);
}

HostResult<std::shared_ptr<Enumerator>> ComObjectProxy::newEnum() {
    constexpr std::u16string_view kMember = u"_NewEnum";
    ComPtr<IDispatch> dispatch;
    if (HRESULT hr = object_.As(&dispatch); FAILED(hr)) {
        return ComFailure(kMember, hr);
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    // The enumerator has a fixed identifier, DISPID_NEWENUM, so no name is looked up; the member
    // name serves only for failure texts. Both flags are passed because a host may declare it as a
    // property or as a method.
    HRESULT hr = dispatch->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT,
                                  DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &result,
                                  &exception, nullptr);
    if (FAILED(hr)) {
        return InvokeFailure(kMember, hr, exception);
    }
    IUnknown* unknown = V_VT(&result) == VT_UNKNOWN    ? V_UNKNOWN(&result)
                        : V_VT(&result) == VT_DISPATCH ? V_DISPATCH(&result)
                                                       : nullptr;
    ComPtr<IEnumVARIANT> enumerator;
    // On success QueryInterface gives `enumerator` its own reference, so clearing `result` below
    // does not end it. An answer that is no object at all is treated like one without
    // IEnumVARIANT.
    hr = unknown != nullptr
             ? unknown->QueryInterface(IID_IEnumVARIANT,
                                       reinterpret_cast<void**>(enumerator.GetAddressOf()))
             : E_NOINTERFACE;
    VariantClear(&result);
    if (FAILED(hr) || !enumerator) {
        return HostFailure{u"the drawing application gave no enumerator of the selection.",
                           IsHostGone(hr)};
    }
    return std::shared_ptr<Enumerator>(std::make_shared<ComEnumerator>(std::move(enumerator)));
}

// --- typed operations -----------------------------------------------------------

namespace {

// An argument of a typed operation as the member takes it; a failure for an
// object that is not this host's.
std::optional<HostFailure> ToVariant(bool on, VARIANT& out, std::u16string_view) {
    V_VT(&out) = VT_BOOL;
    // VARIANT_TRUE is -1, with all bits set, so a plain C++ true, which is 1, would not be the
    // same value.
    V_BOOL(&out) = on ? VARIANT_TRUE : VARIANT_FALSE;
    return std::nullopt;
}

std::optional<HostFailure> ToVariant(std::int32_t value, VARIANT& out, std::u16string_view) {
    V_VT(&out) = VT_I4;
    V_I4(&out) = value;
    return std::nullopt;
}

// The parameter is the object's interface itself.
template <class Interface>
requires std::is_base_of_v<HostObject, Interface> std::optional<HostFailure> ToVariant(
    Interface& object, VARIANT& out, std::u16string_view role) {
    // Only a proxy has a COM pointer to pass on; another implementation of the same interface is
    // refused before the host is called.
    auto* source = dynamic_cast<ComObjectProxy*>(&object);
    if (source == nullptr) {
        return Foreign();
    }
    ComPtr<IUnknown> typed;
    const HRESULT hr = QueryHostInterface(source->object(), Interface::kInterfaceId, typed);
    if (FAILED(hr)) {
        return ComFailure(role, hr);
    }
    // The host's interfaces are dual: the typed pointer is its IDispatch.
    V_VT(&out) = VT_DISPATCH;
    // Detach hands the reference to the variant, whose clearing then releases it; keeping it in
    // `typed` as well would release it twice.
    V_DISPATCH(&out) = static_cast<IDispatch*>(typed.Detach());
    return std::nullopt;
}

HostResult<std::int32_t> IntegerOf(VARIANT& value, std::u16string_view role) {
    VARIANT number;
    VariantInit(&number);
    // The host may answer in another numeric type: a VT_R8 of 3.0 becomes 3. What cannot be
    // converted, or does not fit in 32 bits, fails. The VT_I4 result owns nothing and needs no
    // clearing.
    const HRESULT hr = VariantChangeType(&number, &value, 0, VT_I4);
    if (FAILED(hr)) {
        return HostFailure{
            u"the drawing application gave no whole number for \"" + std::u16string(role) + u"\".",
            false};
    }
    return static_cast<std::int32_t>(V_I4(&number));
}

HostResult<std::shared_ptr<ComObjectProxy>> ObjectOf(VARIANT& value, std::u16string_view role) {
    ComPtr<IUnknown> object;
    if (V_VT(&value) == VT_DISPATCH || V_VT(&value) == VT_UNKNOWN) {
        // The assignment adds a reference, so the proxy made below outlives the variant, which the
        // caller clears.
        object = V_VT(&value) == VT_DISPATCH ? static_cast<IUnknown*>(V_DISPATCH(&value))
                                             : V_UNKNOWN(&value);
    }
    if (!object) {
        return NoObject(role);
    }
    return std::make_shared<ComObjectProxy>(std::move(object));
}

}  // namespace

// Does the work of every typed operation. `Method` selects the interface and role at compile time
// and also the result type, which decides how the returned VARIANT is read.
template <auto Method, class... Arguments>
OperationResult<Method> ComObjectProxy::perform(Arguments&... arguments) {
    constexpr const HostOperation& operation = HostOperationOf<Method>();
    const std::u16string_view role = operation.role;
    VariantList variants(sizeof...(Arguments));
    std::size_t next = 0;
    // The fold below runs left to right, so the arguments fill the slots in declaration order, not
    // reversed as in invoke. After the first refusal the remaining arguments are not converted,
    // and the host is never called.
    std::optional<HostFailure> refused;
    ((refused = refused ? refused : ToVariant(arguments, variants[next++], role)), ...);
    if (refused) {
        return std::move(*refused);
    }
    HostResult<VARIANT> result =
        CallTypedMember(object_.Get(), operation.interfaceId, role, variants.all());
    TINTWICK_RETURN_IF_FAILED(result);
    using Result = OperationResult<Method>;
    VariantList given(1);
    // This copies the VARIANT bit by bit, so `given` takes over what it owns; `result` must not be
    // cleared as well.
    given[0] = result.value();  // cleared when the call ends, like the arguments
    // An operation without a value ignores whatever the host returned, though `given` still frees
    // it.
    if constexpr (std::is_same_v<Result, HostStatus>) {
        return {};
    } else if constexpr (std::is_same_v<Result, HostResult<std::int32_t>>) {
        return IntegerOf(given[0], role);
    } else {
        HostResult<std::shared_ptr<ComObjectProxy>> object = ObjectOf(given[0], role);
        TINTWICK_RETURN_IF_FAILED(object);
        return Result(std::move(object).value());
    }
}

#define TINTWICK_COM_OPERATION(Interface, Operation, HostMember, Kind, Parameters, Arguments) \
    OperationResult<&Interface::Operation> ComObjectProxy::Operation Parameters {             \
        return perform<&Interface::Operation> Arguments;                                      \
    }
// Expands to one member function per entry of the operation list, so an operation added there gets
// its COM version here, provided its arguments have a ToVariant overload and its result is a
// status, an integer or an object.
TINTWICK_HOST_OPERATIONS(TINTWICK_COM_OPERATION)
#undef TINTWICK_COM_OPERATION

}  // namespace tintwick
