#include "comhost/StandInComObject.h"

#include <oleauto.h>

#include <new>
#include <vector>

#include "com/ComTypedCall.h"
#include "com/ComVariant.h"
#include "comhost/StandInComEnumerator.h"
#include "comhost/StandInServer.h"
#include "text/WideText.h"

#include "automation/HostReasons.h"

namespace tintwick::comhost {
namespace {

// Asked of an object to learn whether it is one of this server's own, in
// this process; never marshaled.
// {9716FC65-29BE-4B70-944E-964F2FD668F0}
constexpr IID kOwnObject = {
    0x9716fc65, 0x29be, 0x4b70, {0x94, 0x4e, 0x96, 0x4f, 0x2f, 0xd6, 0x68, 0xf0}};

// The host interface a core object answers.
const IID* InterfaceOf(const HostObject& core) {
    if (dynamic_cast<const ApplicationInterface*>(&core)) {
        return &IID_ITwApplication;
    }
    if (dynamic_cast<const DocumentInterface*>(&core)) {
        return &IID_ITwDocument;
    }
    if (dynamic_cast<const ShapeCollectionInterface*>(&core)) {
        return &IID_ITwShapeRange;
    }
    if (dynamic_cast<const ShapeInterface*>(&core)) {
        return &IID_ITwShape;
    }
    if (dynamic_cast<const FillInterface*>(&core)) {
        return &IID_ITwFill;
    }
    if (dynamic_cast<const OutlineInterface*>(&core)) {
        return &IID_ITwOutline;
    }
    if (dynamic_cast<const ColorInterface*>(&core)) {
        return &IID_ITwColor;
    }
    return nullptr;
}

IDispatch* ToDispatch(const ObjectRef& object) {
    IDispatch* dispatch = nullptr;
    if (FAILED(
            StandInComObject::Wrap(object, IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
        return nullptr;
    }
    return dispatch;
}

ObjectRef FromDispatch(IUnknown* object) {
    // Only the server's own objects mean anything to the stand-in document;
    // anything else crosses as a null object and is refused there.
    ObjectRef core = StandInComObject::CoreOf(object);
    return core ? core : ObjectRef(std::shared_ptr<HostObject>());
}

HRESULT FillException(EXCEPINFO* exception, const std::u16string& reason) {
    if (exception != nullptr) {
        *exception = EXCEPINFO{};
        const std::wstring text = ToWide(reason);
        exception->bstrDescription = SysAllocString(text.c_str());
        exception->bstrSource = SysAllocString(L"Tintwick stand-in drawing application");
        exception->scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

}  // namespace

StandInComObject* StandInComObject::Create(ObjectRef core) {
    if (!core) {
        return nullptr;
    }
    const IID* iid = InterfaceOf(*core);
    if (iid == nullptr) {
        return nullptr;
    }
    return new (std::nothrow) StandInComObject(std::move(core), *iid);
}

ObjectRef StandInComObject::CoreOf(IUnknown* object) {
    StandInComObject* own = nullptr;
    if (object == nullptr ||
        FAILED(object->QueryInterface(kOwnObject, reinterpret_cast<void**>(&own)))) {
        return nullptr;
    }
    ObjectRef core = own->core_;
    own->Release();
    return core;
}

HRESULT StandInComObject::Wrap(ObjectRef core, REFIID iid, void** out) {
    *out = nullptr;
    StandInComObject* object = Create(std::move(core));
    if (object == nullptr) {
        return E_NOINTERFACE;
    }
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

StandInComObject::StandInComObject(ObjectRef core, const IID& iid)
    : core_(std::move(core)), iid_(iid) {
    StandInServer::instance().objectCreated();
}

StandInComObject::~StandInComObject() {
    core_.reset();
    StandInServer::instance().objectDestroyed();
}

IUnknown* StandInComObject::asInterface(REFIID iid) {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == iid_) {
        if (iid_ == IID_ITwApplication) {
            return static_cast<ITwApplication*>(this);
        }
        if (iid_ == IID_ITwDocument) {
            return static_cast<ITwDocument*>(this);
        }
        if (iid_ == IID_ITwShapeRange) {
            return static_cast<ITwShapeRange*>(this);
        }
        if (iid_ == IID_ITwShape) {
            return static_cast<ITwShape*>(this);
        }
        if (iid_ == IID_ITwFill) {
            return static_cast<ITwFill*>(this);
        }
        if (iid_ == IID_ITwOutline) {
            return static_cast<ITwOutline*>(this);
        }
        return static_cast<ITwColor*>(this);
    }
    if (iid == IID_ISupportErrorInfo) {
        return static_cast<ISupportErrorInfo*>(this);
    }
    return nullptr;
}

HRESULT StandInComObject::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) {
        return E_POINTER;
    }
    if (iid == kOwnObject) {
        AddRef();
        *out = this;
        return S_OK;
    }
    IUnknown* answer = asInterface(iid);
    *out = answer;
    if (answer == nullptr) {
        return E_NOINTERFACE;
    }
    answer->AddRef();
    return S_OK;
}

ULONG StandInComObject::AddRef() {
    return references_.add();
}

ULONG StandInComObject::Release() {
    return references_.release([this] { delete this; });
}

HRESULT StandInComObject::GetTypeInfoCount(UINT* count) {
    *count = 1;
    return S_OK;
}

HRESULT StandInComObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    *info = nullptr;
    if (index != 0) {
        return DISP_E_BADINDEX;
    }
    *info = StandInServer::instance().typeInfo(iid_);
    return *info != nullptr ? S_OK : E_FAIL;
}

HRESULT StandInComObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    return StandInServer::instance().idsOfNames(iid_, names, count, ids);
}

HRESULT StandInComObject::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                 VARIANT* result, EXCEPINFO* exception, UINT*) {
    if (result != nullptr) {
        VariantInit(result);
    }
    std::u16string reason;
    if (id == DISPID_NEWENUM) {
        if (!StandInServer::instance().passGate(u"_NewEnum", reason)) {
            return FillException(exception, reason);
        }
        HostResult<std::shared_ptr<Enumerator>> items = core_->newEnum();
        if (!items) {
            return FillException(exception, items.failure().reason);
        }
        IEnumVARIANT* enumerator = new (std::nothrow) StandInComEnumerator(items.value());
        if (enumerator == nullptr) {
            return E_OUTOFMEMORY;
        }
        if (result != nullptr) {
            V_VT(result) = VT_UNKNOWN;
            V_UNKNOWN(result) = enumerator;
        } else {
            enumerator->Release();
        }
        return S_OK;
    }
    ITypeInfo* info = StandInServer::instance().typeInfo(iid_);
    BSTR name = nullptr;
    const HRESULT named =
        info != nullptr ? info->GetDocumentation(id, &name, nullptr, nullptr, nullptr) : E_FAIL;
    if (info != nullptr) {
        info->Release();
    }
    if (FAILED(named)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    const std::u16string member = FromWide(name, SysStringLen(name));
    SysFreeString(name);
    if (!StandInServer::instance().passGate(member, reason)) {
        return FillException(exception, reason);
    }
    // Dispatch arguments come last to first.
    const UINT count = parameters != nullptr ? parameters->cArgs : 0;
    std::vector<Argument> arguments(count);
    for (UINT i = 0; i < count; ++i) {
        VARIANT& passed = parameters->rgvarg[count - 1 - i];
        std::optional<Variant> value = FromComVariant(passed, FromDispatch);
        if (!value) {
            return DISP_E_TYPEMISMATCH;
        }
        arguments[i] = Argument{std::move(*value), (V_VT(&passed) & VT_BYREF) != 0};
    }
    HostResult<Variant> value = core_->invoke(member, arguments);
    if (!value) {
        return FillException(exception, value.failure().reason);
    }
    for (UINT i = 0; i < count; ++i) {
        VARIANT& passed = parameters->rgvarg[count - 1 - i];
        if (V_VT(&passed) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(&passed) != nullptr) {
            VARIANT back;
            if (!ToComVariant(arguments[i].value, back, ToDispatch)) {
                return DISP_E_TYPEMISMATCH;
            }
            VariantClear(V_VARIANTREF(&passed));
            *V_VARIANTREF(&passed) = back;
        }
    }
    if (result != nullptr && !ToComVariant(value.value(), *result, ToDispatch)) {
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

HRESULT StandInComObject::InterfaceSupportsErrorInfo(REFIID iid) {
    return iid == iid_ ? S_OK : S_FALSE;
}

HRESULT StandInComObject::gate(std::u16string_view member) {
    std::u16string reason;
    if (!StandInServer::instance().passGate(member, reason)) {
        return ReportFailure(reason, iid_);
    }
    return S_OK;
}

HRESULT StandInComObject::fail(const HostFailure& failure) {
    return ReportFailure(failure.reason, iid_);
}

template <class I>
I* StandInComObject::core(std::u16string_view member, HRESULT& failure) {
    failure = gate(member);
    if (FAILED(failure)) {
        return nullptr;
    }
    I* typed = dynamic_cast<I*>(core_.get());
    if (typed == nullptr) {
        failure = ReportFailure(u"the object does not answer that interface.", iid_);
    }
    return typed;
}

template <class I>
HRESULT StandInComObject::status(std::u16string_view member, HostStatus (I::*operation)()) {
    HRESULT hr = S_OK;
    I* typed = core<I>(member, hr);
    if (typed == nullptr) {
        return hr;
    }
    const HostStatus done = (typed->*operation)();
    return done ? S_OK : fail(done.failure());
}

template <class I>
HRESULT StandInComObject::integer(std::u16string_view member,
                                  HostResult<std::int32_t> (I::*operation)(), LONG* out) {
    *out = 0;
    HRESULT hr = S_OK;
    I* typed = core<I>(member, hr);
    if (typed == nullptr) {
        return hr;
    }
    const HostResult<std::int32_t> value = (typed->*operation)();
    if (!value) {
        return fail(value.failure());
    }
    *out = value.value();
    return S_OK;
}

template <class I, class R, class Out>
HRESULT StandInComObject::object(std::u16string_view member, HostResult<R> (I::*operation)(),
                                 REFIID iid, Out** out) {
    *out = nullptr;
    HRESULT hr = S_OK;
    I* typed = core<I>(member, hr);
    if (typed == nullptr) {
        return hr;
    }
    HostResult<R> value = (typed->*operation)();
    if (!value) {
        return fail(value.failure());
    }
    ObjectRef found = value.value();
    if (!found) {
        return ReportFailure(u"there is no such object.", iid_);
    }
    // An object the core hands out answers its interface once queried for it.
    HostResult<ObjectRef> queried = found->queryInterface(FromComGuid(iid));
    if (!queried) {
        return fail(queried.failure());
    }
    return Wrap(queried.value(), iid, reinterpret_cast<void**>(out));
}

HRESULT StandInComObject::get_Visible(VARIANT_BOOL* value) {
    HRESULT hr = gate(u"Visible");
    if (FAILED(hr)) {
        return hr;
    }
    *value = StandInServer::instance().host()->visible() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT StandInComObject::put_Visible(VARIANT_BOOL value) {
    HRESULT hr = S_OK;
    ApplicationInterface* application = core<ApplicationInterface>(u"Visible", hr);
    if (application == nullptr) {
        return hr;
    }
    const HostStatus done = application->StartSwitch(value != VARIANT_FALSE);
    return done ? S_OK : fail(done.failure());
}

HRESULT StandInComObject::get_ActiveDocument(ITwDocument** document) {
    return object(u"ActiveDocument", &ApplicationInterface::CurrentDocument, IID_ITwDocument,
                  document);
}

HRESULT StandInComObject::get_SelectionRange(ITwShapeRange** shapes) {
    return object(u"SelectionRange", &DocumentInterface::SelectedShapes, IID_ITwShapeRange, shapes);
}

HRESULT StandInComObject::get_Selection(ITwShape** shape) {
    return object(u"Selection", &DocumentInterface::SelectionShape, IID_ITwShape, shape);
}

HRESULT StandInComObject::get_Count(LONG* count) {
    return integer(u"Count", &ShapeCollectionInterface::ShapeCount, count);
}

HRESULT StandInComObject::get__NewEnum(IUnknown** items) {
    *items = nullptr;
    HRESULT hr = gate(u"_NewEnum");
    if (FAILED(hr)) {
        return hr;
    }
    HostResult<std::shared_ptr<Enumerator>> found = core_->newEnum();
    if (!found) {
        return fail(found.failure());
    }
    *items = new (std::nothrow) StandInComEnumerator(found.value());
    return *items != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT StandInComObject::get_Fill(ITwFill** fill) {
    return object(u"Fill", &ShapeInterface::ShapeFill, IID_ITwFill, fill);
}

HRESULT StandInComObject::get_Outline(ITwOutline** outline) {
    return object(u"Outline", &ShapeInterface::ShapeOutline, IID_ITwOutline, outline);
}

HRESULT StandInComObject::get_Type(LONG* value) {
    if (iid_ == IID_ITwFill) {
        return integer(u"Type", &FillInterface::FillKind, value);
    }
    if (iid_ == IID_ITwOutline) {
        return integer(u"Type", &OutlineInterface::OutlineKind, value);
    }
    return integer(u"Type", &ColorInterface::ModelCode, value);
}

HRESULT StandInComObject::get_UniformColor(ITwColor** color) {
    return object(u"UniformColor", &FillInterface::FillColor, IID_ITwColor, color);
}

HRESULT StandInComObject::get_Color(ITwColor** color) {
    return object(u"Color", &OutlineInterface::OutlineColor, IID_ITwColor, color);
}

HRESULT StandInComObject::ConvertToRGB() {
    return status(u"ConvertToRGB", &ColorInterface::ToRGB);
}

HRESULT StandInComObject::RGBAssign(LONG red, LONG green, LONG blue) {
    HRESULT hr = S_OK;
    ColorInterface* color = core<ColorInterface>(u"RGBAssign", hr);
    if (color == nullptr) {
        return hr;
    }
    const HostStatus done = color->SetRGB(red, green, blue);
    return done ? S_OK : fail(done.failure());
}

HRESULT StandInComObject::get_RGBRed(LONG* value) {
    return integer(u"RGBRed", &ColorInterface::RedValue, value);
}

HRESULT StandInComObject::get_RGBGreen(LONG* value) {
    return integer(u"RGBGreen", &ColorInterface::GreenValue, value);
}

HRESULT StandInComObject::get_RGBBlue(LONG* value) {
    return integer(u"RGBBlue", &ColorInterface::BlueValue, value);
}

HRESULT StandInComObject::ConvertToCMYK() {
    return status(u"ConvertToCMYK", &ColorInterface::ToCMYK);
}

HRESULT StandInComObject::ConvertToCMY() {
    return status(u"ConvertToCMY", &ColorInterface::ToCMY);
}

HRESULT StandInComObject::ConvertToHSB() {
    return status(u"ConvertToHSB", &ColorInterface::ToHSB);
}

HRESULT StandInComObject::ConvertToHLS() {
    return status(u"ConvertToHLS", &ColorInterface::ToHLS);
}

HRESULT StandInComObject::ConvertToBW() {
    return status(u"ConvertToBW", &ColorInterface::ToBW);
}

HRESULT StandInComObject::ConvertToGray() {
    return status(u"ConvertToGray", &ColorInterface::ToGray);
}

HRESULT StandInComObject::ConvertToYIQ() {
    return status(u"ConvertToYIQ", &ColorInterface::ToYIQ);
}

HRESULT StandInComObject::ConvertToLab() {
    return status(u"ConvertToLab", &ColorInterface::ToLab);
}

HRESULT StandInComObject::CopyAssign(ITwColor* source) {
    HRESULT hr = S_OK;
    ColorInterface* color = core<ColorInterface>(u"CopyAssign", hr);
    if (color == nullptr) {
        return hr;
    }
    const ObjectRef held = CoreOf(source);
    auto* other = dynamic_cast<ColorInterface*>(held.get());
    if (other == nullptr) {
        return ReportFailure(std::u16string(kForeignColorReason), iid_);
    }
    const HostStatus done = color->CopyFrom(*other);
    return done ? S_OK : fail(done.failure());
}

}  // namespace tintwick::comhost
