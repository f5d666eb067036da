#include "com/ComObjectProxy.h"

#include <oleauto.h>

#include <array>
#include <string>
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

HostFailure NoObject(std::u16string_view member, Route route) {
    return HostFailure{{u"", std::u16string(member), route}, NoObjectForReason(member), false};
}

HostFailure Foreign(std::u16string_view member, Route route) {
    return HostFailure{
        {u"", std::u16string(member), route}, std::u16string(kForeignObjectReason), false};
}

// Owns the variants of one call and clears them however the call ends.
class VariantList {
  public:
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
    const HRESULT hr = object_->QueryInterface(ToComGuid(interfaceId),
                                               reinterpret_cast<void**>(answer.GetAddressOf()));
    if (FAILED(hr)) {
        if (IsHostGone(hr)) {
            return ComFailure(u"QueryInterface", Route::Query, hr);
        }
        return HostFailure{{u"", u"QueryInterface", Route::Query},
                           NoInterfaceReason(interfaceId, u"object", HresultText(hr)),
                           false};
    }
    if (!answer) {
        return NoObject(u"QueryInterface", Route::Query);
    }
    return ObjectRef(std::make_shared<ComObjectProxy>(std::move(answer)));
}

HostResult<Variant> ComObjectProxy::invoke(std::u16string_view member,
                                           std::span<Argument> arguments) {
    ComPtr<IDispatch> dispatch;
    if (HRESULT hr = object_.As(&dispatch); FAILED(hr)) {
        return ComFailure(member, Route::ByName, hr);
    }
    std::wstring name = ToWide(member);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    if (HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        FAILED(hr)) {
        if (hr == DISP_E_UNKNOWNNAME) {
            return HostFailure{{u"", std::u16string(member), Route::ByName},
                               u"the drawing application does not know the member \"" +
                                   std::u16string(member) + u"\".",
                               false};
        }
        return ComFailure(member, Route::ByName, hr);
    }
    // The values first, then the arguments that point at them where the
    // host may replace one (by reference).
    VariantList values(arguments.size());
    VariantList passed(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (!ToComVariant(arguments[i].value, values[i])) {
            return Foreign(member, Route::ByName);
        }
        // Dispatch arguments go last to first.
        VARIANT& slot = passed[arguments.size() - 1 - i];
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
    // A read without arguments is a property get; a call with arguments a method.
    const WORD flags = arguments.empty() ? DISPATCH_PROPERTYGET : DISPATCH_METHOD;
    HRESULT hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, &result,
                                  &exception, &badArgument);
    if (FAILED(hr)) {
        VariantClear(&result);
        return InvokeFailure(member, Route::ByName, hr, exception);
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].byReference) {
            std::optional<Variant> back = FromComVariant(values[i]);
            if (!back) {
                VariantClear(&result);
                return HostFailure{{u"", std::u16string(member), Route::ByName},
                                   u"the drawing application handed back a value Tintwick cannot "
                                   u"read for \"" +
                                       std::u16string(member) + u"\".",
                                   false};
            }
            arguments[i].value = std::move(*back);
        }
    }
    std::optional<Variant> value = FromComVariant(result);
    VariantClear(&result);
    if (!value) {
        return HostFailure{{u"", std::u16string(member), Route::ByName},
                           u"the drawing application gave a value Tintwick cannot read for \"" +
                               std::u16string(member) + u"\".",
                           false};
    }
    return std::move(*value);
}

HostResult<std::shared_ptr<Enumerator>> ComObjectProxy::newEnum() {
    constexpr std::u16string_view kMember = u"_NewEnum";
    ComPtr<IDispatch> dispatch;
    if (HRESULT hr = object_.As(&dispatch); FAILED(hr)) {
        return ComFailure(kMember, Route::Enumeration, hr);
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    HRESULT hr = dispatch->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT,
                                  DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &result,
                                  &exception, nullptr);
    if (FAILED(hr)) {
        return InvokeFailure(kMember, Route::Enumeration, hr, exception);
    }
    IUnknown* unknown = V_VT(&result) == VT_UNKNOWN    ? V_UNKNOWN(&result)
                        : V_VT(&result) == VT_DISPATCH ? V_DISPATCH(&result)
                                                       : nullptr;
    ComPtr<IEnumVARIANT> enumerator;
    hr = unknown != nullptr
             ? unknown->QueryInterface(IID_IEnumVARIANT,
                                       reinterpret_cast<void**>(enumerator.GetAddressOf()))
             : E_NOINTERFACE;
    VariantClear(&result);
    if (FAILED(hr) || !enumerator) {
        return HostFailure{{u"", std::u16string(kMember), Route::Enumeration},
                           u"the drawing application gave no enumerator of the selection.",
                           IsHostGone(hr)};
    }
    return std::shared_ptr<Enumerator>(std::make_shared<ComEnumerator>(std::move(enumerator)));
}

HostStatus ComObjectProxy::callStatus(const Guid& interfaceId, std::u16string_view role) {
    HostResult<VARIANT> result = CallTypedMember(object_.Get(), interfaceId, role, {});
    if (!result) {
        return std::move(result).failure();
    }
    VariantClear(&result.value());
    return {};
}

HostResult<std::int32_t> ComObjectProxy::callInteger(const Guid& interfaceId,
                                                     std::u16string_view role) {
    HostResult<VARIANT> result = CallTypedMember(object_.Get(), interfaceId, role, {});
    if (!result) {
        return std::move(result).failure();
    }
    VARIANT number;
    VariantInit(&number);
    const HRESULT hr = VariantChangeType(&number, &result.value(), 0, VT_I4);
    VariantClear(&result.value());
    if (FAILED(hr)) {
        return HostFailure{
            {u"", std::u16string(role), Route::Typed},
            u"the drawing application gave no whole number for \"" + std::u16string(role) + u"\".",
            false};
    }
    return static_cast<std::int32_t>(V_I4(&number));
}

HostResult<std::shared_ptr<ComObjectProxy>> ComObjectProxy::callObject(const Guid& interfaceId,
                                                                       std::u16string_view role) {
    HostResult<VARIANT> result = CallTypedMember(object_.Get(), interfaceId, role, {});
    if (!result) {
        return std::move(result).failure();
    }
    VARIANT& value = result.value();
    ComPtr<IUnknown> object;
    if (V_VT(&value) == VT_DISPATCH || V_VT(&value) == VT_UNKNOWN) {
        object = V_VT(&value) == VT_DISPATCH ? static_cast<IUnknown*>(V_DISPATCH(&value))
                                             : V_UNKNOWN(&value);
    }
    VariantClear(&value);
    if (!object) {
        return NoObject(role, Route::Typed);
    }
    return std::make_shared<ComObjectProxy>(std::move(object));
}

HostStatus ComObjectProxy::StartSwitch(bool on) {
    VariantList arguments(1);
    V_VT(&arguments[0]) = VT_BOOL;
    V_BOOL(&arguments[0]) = on ? VARIANT_TRUE : VARIANT_FALSE;
    HostResult<VARIANT> result =
        CallTypedMember(object_.Get(), kApplicationInterface, u"StartSwitch", arguments.all());
    if (!result) {
        return std::move(result).failure();
    }
    VariantClear(&result.value());
    return {};
}

HostResult<ObjectRef> ComObjectProxy::CurrentDocument() {
    HostResult<std::shared_ptr<ComObjectProxy>> document =
        callObject(kApplicationInterface, u"CurrentDocument");
    if (!document) {
        return std::move(document).failure();
    }
    return ObjectRef(std::move(document).value());
}

HostResult<std::shared_ptr<ShapeCollectionInterface>> ComObjectProxy::SelectedShapes() {
    HostResult<std::shared_ptr<ComObjectProxy>> o =
        callObject(kDocumentInterface, u"SelectedShapes");
    if (!o) {
        return std::move(o).failure();
    }
    return std::shared_ptr<ShapeCollectionInterface>(std::move(o).value());
}

HostResult<std::shared_ptr<ShapeInterface>> ComObjectProxy::SelectionShape() {
    HostResult<std::shared_ptr<ComObjectProxy>> o =
        callObject(kDocumentInterface, u"SelectionShape");
    if (!o) {
        return std::move(o).failure();
    }
    return std::shared_ptr<ShapeInterface>(std::move(o).value());
}

HostResult<std::int32_t> ComObjectProxy::ShapeCount() {
    return callInteger(kShapeCollectionInterface, u"ShapeCount");
}

HostResult<std::shared_ptr<FillInterface>> ComObjectProxy::ShapeFill() {
    HostResult<std::shared_ptr<ComObjectProxy>> o = callObject(kShapeInterface, u"ShapeFill");
    if (!o) {
        return std::move(o).failure();
    }
    return std::shared_ptr<FillInterface>(std::move(o).value());
}

HostResult<std::shared_ptr<OutlineInterface>> ComObjectProxy::ShapeOutline() {
    HostResult<std::shared_ptr<ComObjectProxy>> o = callObject(kShapeInterface, u"ShapeOutline");
    if (!o) {
        return std::move(o).failure();
    }
    return std::shared_ptr<OutlineInterface>(std::move(o).value());
}

HostResult<std::int32_t> ComObjectProxy::FillKind() {
    return callInteger(kFillInterface, u"FillKind");
}

HostResult<std::shared_ptr<ColorInterface>> ComObjectProxy::FillColor() {
    HostResult<std::shared_ptr<ComObjectProxy>> o = callObject(kFillInterface, u"FillColor");
    if (!o) {
        return std::move(o).failure();
    }
    return std::shared_ptr<ColorInterface>(std::move(o).value());
}

HostResult<std::int32_t> ComObjectProxy::OutlineKind() {
    return callInteger(kOutlineInterface, u"OutlineKind");
}

HostResult<std::shared_ptr<ColorInterface>> ComObjectProxy::OutlineColor() {
    HostResult<std::shared_ptr<ComObjectProxy>> o = callObject(kOutlineInterface, u"OutlineColor");
    if (!o) {
        return std::move(o).failure();
    }
    return std::shared_ptr<ColorInterface>(std::move(o).value());
}

HostResult<std::int32_t> ComObjectProxy::ModelCode() {
    return callInteger(kColorInterface, u"ModelCode");
}

HostStatus ComObjectProxy::ToRGB() {
    return callStatus(kColorInterface, u"ToRGB");
}

HostStatus ComObjectProxy::SetRGB(std::int32_t red, std::int32_t green, std::int32_t blue) {
    VariantList arguments(3);
    const std::int32_t values[3] = {red, green, blue};
    for (std::size_t i = 0; i < 3; ++i) {
        V_VT(&arguments[i]) = VT_I4;
        V_I4(&arguments[i]) = values[i];
    }
    HostResult<VARIANT> result =
        CallTypedMember(object_.Get(), kColorInterface, u"SetRGB", arguments.all());
    if (!result) {
        return std::move(result).failure();
    }
    VariantClear(&result.value());
    return {};
}

HostResult<std::int32_t> ComObjectProxy::RedValue() {
    return callInteger(kColorInterface, u"RedValue");
}

HostResult<std::int32_t> ComObjectProxy::GreenValue() {
    return callInteger(kColorInterface, u"GreenValue");
}

HostResult<std::int32_t> ComObjectProxy::BlueValue() {
    return callInteger(kColorInterface, u"BlueValue");
}

HostStatus ComObjectProxy::ToCMYK() {
    return callStatus(kColorInterface, u"ToCMYK");
}

HostStatus ComObjectProxy::ToCMY() {
    return callStatus(kColorInterface, u"ToCMY");
}

HostStatus ComObjectProxy::ToHSB() {
    return callStatus(kColorInterface, u"ToHSB");
}

HostStatus ComObjectProxy::ToHLS() {
    return callStatus(kColorInterface, u"ToHLS");
}

HostStatus ComObjectProxy::ToBW() {
    return callStatus(kColorInterface, u"ToBW");
}

HostStatus ComObjectProxy::ToGray() {
    return callStatus(kColorInterface, u"ToGray");
}

HostStatus ComObjectProxy::ToYIQ() {
    return callStatus(kColorInterface, u"ToYIQ");
}

HostStatus ComObjectProxy::ToLab() {
    return callStatus(kColorInterface, u"ToLab");
}

HostStatus ComObjectProxy::CopyFrom(ColorInterface& other) {
    auto* source = dynamic_cast<ComObjectProxy*>(&other);
    if (source == nullptr) {
        return Foreign(u"CopyFrom", Route::Typed);
    }
    // The parameter is the color interface itself.
    ComPtr<IDispatch> color;
    const HRESULT hr = source->object_->QueryInterface(
        ToComGuid(kColorInterface), reinterpret_cast<void**>(color.GetAddressOf()));
    if (FAILED(hr)) {
        return ComFailure(u"CopyFrom", Route::Typed, hr);
    }
    VariantList arguments(1);
    V_VT(&arguments[0]) = VT_DISPATCH;
    V_DISPATCH(&arguments[0]) = color.Detach();
    HostResult<VARIANT> result =
        CallTypedMember(object_.Get(), kColorInterface, u"CopyFrom", arguments.all());
    if (!result) {
        return std::move(result).failure();
    }
    VariantClear(&result.value());
    return {};
}

}  // namespace tintwick
