/*
 * Converts values between the program's Variant and COM's VARIANT. The general overloads handle
 * the plain types and leave objects to a callback, and the two short overloads supply callbacks
 * that unwrap or create a ComObjectProxy. An unsupported type or an object that cannot cross is
 * reported to the caller, not replaced by an empty value.
 */
#include "com/ComVariant.h"

#include <oleauto.h>

#include "com/ComObjectProxy.h"
#include "text/WideText.h"

namespace tintwick {

bool ToComVariant(const Variant& value, VARIANT& out, const ObjectToDispatch& toDispatch) {
    // VariantInit overwrites without releasing, which is why the target must be empty. The type
    // tag is set only once a value is ready, so after a false return the target is still VT_EMPTY.
    VariantInit(&out);
    struct Visitor {
        VARIANT& out;
        const ObjectToDispatch& toDispatch;
        bool operator()(std::monostate) const { return true; }
        bool operator()(bool b) const {
            V_VT(&out) = VT_BOOL;
            V_BOOL(&out) = b ? VARIANT_TRUE : VARIANT_FALSE;
            return true;
        }
        bool operator()(std::int32_t i) const {
            V_VT(&out) = VT_I4;
            V_I4(&out) = i;
            return true;
        }
        bool operator()(double d) const {
            V_VT(&out) = VT_R8;
            V_R8(&out) = d;
            return true;
        }
        bool operator()(const std::u16string& s) const {
            const std::wstring wide = ToWide(s);
            // The explicit length keeps null characters inside the text, where a terminated copy
            // would stop at the first.
            BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
            if (text == nullptr) {
                return false;
            }
            V_VT(&out) = VT_BSTR;
            V_BSTR(&out) = text;
            return true;
        }
        bool operator()(const ObjectRef& object) const {
            // A null reference succeeds as VT_EMPTY, unlike an object the callback refuses.
            if (!object) {
                return true;
            }
            IDispatch* dispatch = toDispatch(object);
            if (dispatch == nullptr) {
                return false;
            }
            // The reference the callback added passes to the VARIANT, and clearing that releases
            // it.
            V_VT(&out) = VT_DISPATCH;
            V_DISPATCH(&out) = dispatch;
            return true;
        }
    };
    return std::visit(Visitor{out, toDispatch}, value);
}

std::optional<Variant> FromComVariant(const VARIANT& in, const DispatchToObject& toObject) {
    const VARIANT* value = &in;
    // Only a reference to a whole VARIANT is followed, and only one level. VT_I4 | VT_BYREF, for
    // example, reaches the default case.
    if (V_VT(value) == (VT_VARIANT | VT_BYREF)) {
        value = V_VARIANTREF(value);
        if (value == nullptr) {
            return std::nullopt;
        }
    }
    switch (V_VT(value)) {
        case VT_EMPTY:
        case VT_NULL:
            return Variant{};
        case VT_BOOL:
            // Any nonzero value counts as true, not just VARIANT_TRUE, which is -1.
            return Variant(V_BOOL(value) != VARIANT_FALSE);
        case VT_I1:
            return Variant(std::int32_t{V_I1(value)});
        case VT_UI1:
            return Variant(std::int32_t{V_UI1(value)});
        case VT_I2:
            return Variant(std::int32_t{V_I2(value)});
        case VT_UI2:
            return Variant(std::int32_t{V_UI2(value)});
        case VT_I4:
            return Variant(std::int32_t{V_I4(value)});
        case VT_INT:
            return Variant(std::int32_t{V_INT(value)});
        case VT_R4:
            return Variant(double{V_R4(value)});
        case VT_R8:
            return Variant(V_R8(value));
        case VT_BSTR:
            // The length comes from the BSTR's prefix, and SysStringLen gives 0 for a null BSTR.
            return Variant(FromWide(V_BSTR(value), SysStringLen(V_BSTR(value))));
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            IUnknown* object = V_VT(value) == VT_DISPATCH ? V_DISPATCH(value) : V_UNKNOWN(value);
            if (object == nullptr) {
                return Variant{};
            }
            ObjectRef crossed = toObject(object);
            if (!crossed) {
                return std::nullopt;
            }
            return Variant(std::move(crossed));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace tintwick

namespace tintwick {

bool ToComVariant(const Variant& value, VARIANT& out) {
    return ToComVariant(value, out, [](const ObjectRef& object) -> IDispatch* {
        // Only a proxy holds a COM pointer to pass on; another kind of HostObject yields null and
        // the conversion fails.
        auto* proxy = dynamic_cast<ComObjectProxy*>(object.get());
        IDispatch* dispatch = nullptr;
        if (proxy == nullptr || FAILED(proxy->object()->QueryInterface(
                                    IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
            return nullptr;
        }
        return dispatch;
    });
}

std::optional<Variant> FromComVariant(const VARIANT& value) {
    return FromComVariant(value, [](IUnknown* object) {
        // This ComPtr constructor adds a reference, so the proxy keeps the object alive after the
        // source VARIANT is cleared.
        return ObjectRef(
            std::make_shared<ComObjectProxy>(Microsoft::WRL::ComPtr<IUnknown>(object)));
    });
}

}  // namespace tintwick
