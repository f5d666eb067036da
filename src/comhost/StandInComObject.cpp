/*
 * Puts core host objects behind COM. One class implements the ITw interfaces, and iid_, chosen at
 * creation from the core object's type, decides which of them an instance answers. Calls arrive
 * through the vtable or through Invoke, which either hands the member's name to the core or has
 * the type information call the vtable method. On both routes the server's gate is asked before
 * the core is used. Objects the core returns get a new wrapper each time, so two wrappers can
 * share one core object, and CoreOf leads from a wrapper back to it.
 */
#include "comhost/StandInComObject.h"

#include <oleauto.h>

#include <new>
#include <vector>

#include "com/ComTypedCall.h"
#include "com/ComVariant.h"
#include "comhost/StandInComEnumerator.h"
#include "comhost/StandInServer.h"
#include "standin/StandInObjects.h"
#include "text/WideText.h"

#include "automation/ByNameMembers.h"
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
    // The first match wins and holds for the wrapper's whole life. These are the identifiers the
    // code is compiled with; StandInServer::interfaceId() turns them into the ones clients must
    // ask for.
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

// Converter for ToComVariant: makes a new wrapper whose one reference goes to whoever receives the
// pointer. Null stands for a null core object as well as for one without a host interface.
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

// The members the stand-in document answers by name itself, with the
// by-name semantics the exchange relies on (a colour passed by reference
// comes back); every other member goes through the type information.
bool TakenByName(REFIID iid, std::u16string_view member) {
    // Compares with the compiled-in identifiers, because that is what iid_ holds. The same name
    // can go either way: Type is taken by name on a fill or an outline, but on a colour it goes
    // through the type information.
    if (iid == IID_ITwShape) {
        return member == kFillMember || member == kOutlineMember;
    }
    if (iid == IID_ITwFill) {
        return member == kTypeMember || member == kUniformColorMember;
    }
    if (iid == IID_ITwOutline) {
        return member == kTypeMember || member == kColorMember;
    }
    return iid == IID_ITwColor && member == kCopyAssignMember;
}

// Reports a failure the way IDispatch callers expect it. The strings allocated here belong to the
// caller, who frees them; a caller that passes no EXCEPINFO still gets DISP_E_EXCEPTION, without
// the reason.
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

// The new object starts with one reference, which the caller must release. Null covers a null
// core, a core object with no host interface and a failed allocation alike.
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
    // Read before the query's reference is given back; own is not used after that.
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
    // Creation leaves the count at 1 and a successful query makes it 2, so this release leaves the
    // caller the single reference. After a refused query the count falls from 1 to 0 and the
    // wrapper deletes itself.
    object->Release();
    return hr;
}

StandInComObject::StandInComObject(ObjectRef core, const IID& iid)
    : core_(std::move(core)), iid_(iid) {
    StandInServer::instance().objectCreated();
}

StandInComObject::~StandInComObject() {
    // The core object is let go before the server counts this wrapper as gone.
    core_.reset();
    StandInServer::instance().objectDestroyed();
}

// Picks the base class pointer for an identifier, or null. No reference is added: QueryInterface
// adds one itself, and invokeTyped only borrows the pointer for the length of a call.
IUnknown* StandInComObject::asInterface(REFIID iid) {
    // The interface is answered under the server's identifiers only.
    if (iid == IID_IUnknown || iid == IID_IDispatch ||
        iid == StandInServer::instance().interfaceId(iid_)) {
        // IUnknown, IDispatch and the object's own interface all lead to the same base, so a
        // client comparing IUnknown pointers sees one identity. Which base that is depends on iid_
        // and not on the identifier asked for.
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
        // The colour is what remains once the other identifiers InterfaceOf can return are ruled
        // out. A new interface added there needs its own branch above, or its objects would be
        // handed out as colours.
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
    // Stores the class pointer itself and not one of its interface pointers. CoreOf reads it back
    // as a StandInComObject, so the two must agree on this type.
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
    // The reference that typeInfo() returns passes to the caller here; Invoke and invokeTyped
    // release theirs once they are done.
    return *info != nullptr ? S_OK : E_FAIL;
}

HRESULT StandInComObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    return StandInServer::instance().idsOfNames(iid_, names, count, ids);
}

// Turns the identifier into a member name, checks the kind of call against the declaration, then
// takes one of two routes. Members that TakenByName lists go to the core with converted arguments,
// and changed by-reference variants are copied back; the rest go to invokeTyped. Failures reported
// by the gate or the core on the by-name route come back as DISP_E_EXCEPTION with the reason in
// the EXCEPINFO.
HRESULT StandInComObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                 VARIANT* result, EXCEPINFO* exception, UINT* badArgument) {
    if (result != nullptr) {
        // Set before anything can fail, so that an early return leaves an empty variant.
        // VariantInit frees nothing, so whatever the caller had in it is overwritten, not
        // released.
        VariantInit(result);
    }
    std::u16string reason;
    // Answered ahead of the type information lookup, so neither the declared kind nor flags plays
    // a part. Whether the object has an enumerator is for the core's newEnum to say.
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
            // The enumerator is created with one reference, and result takes over exactly that
            // one. With no result to hold it, the reference is released below and the enumerator
            // goes away.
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
    const std::u16string member = SUCCEEDED(named) ? FromWide(name, SysStringLen(name)) : u"";
    // name stays null when the lookup fails, which SysFreeString accepts. member already holds its
    // own copy of the text.
    SysFreeString(name);
    // As strict as a host's own IDispatch: the member must be declared with
    // one of the kinds the caller invokes it as.
    TypedMember declared;
    const bool found = SUCCEEDED(named) &&
                       FindTypedMember(*info, member,
                                       flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET |
                                                DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF),
                                       declared);
    if (info != nullptr) {
        info->Release();
    }
    if (!found) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // This route leaves before the gate below, because the vtable method it ends in asks the gate
    // itself. Moving the check above this line would ask twice for one call.
    if (!TakenByName(iid_, member)) {
        return invokeTyped(id, flags, parameters, result, exception, badArgument);
    }
    if (!StandInServer::instance().passGate(member, reason)) {
        return FillException(exception, reason);
    }
    // Dispatch arguments come last to first.
    const UINT count = parameters != nullptr ? parameters->cArgs : 0;
    std::vector<Argument> arguments(count);
    // With two arguments, i = 0 reads rgvarg[1], the caller's first, and i = 1 reads rgvarg[0].
    // The loop that copies values back must use the same mapping.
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
    // Copies back what the core left in arguments, but only where the caller passed a reference to
    // a whole variant. Arguments passed by value or as a reference to another type are left as
    // they were.
    for (UINT i = 0; i < count; ++i) {
        VARIANT& passed = parameters->rgvarg[count - 1 - i];
        if (V_VT(&passed) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(&passed) != nullptr) {
            VARIANT back;
            if (!ToComVariant(arguments[i].value, back, ToDispatch)) {
                return DISP_E_TYPEMISMATCH;
            }
            // The old content is released only after the new value has been converted, so a failed
            // conversion leaves this variant untouched. The assignment then moves back's content
            // over, which is why back is not cleared.
            VariantClear(V_VARIANTREF(&passed));
            *V_VARIANTREF(&passed) = back;
        }
    }
    // A caller that wants no result gets none converted. By this point the core has already
    // carried out the call, so a type mismatch here does not mean that nothing happened.
    if (result != nullptr && !ToComVariant(value.value(), *result, ToDispatch)) {
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// Lets the type information unpack the arguments, convert them to the declared types and call the
// matching vtable method on this object.
HRESULT StandInComObject::invokeTyped(DISPID id, WORD flags, DISPPARAMS* parameters,
                                      VARIANT* result, EXCEPINFO* exception, UINT* badArgument) {
    ITypeInfo* info = StandInServer::instance().typeInfo(iid_);
    if (info == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // The vtable half of the dual interface is the one called.
    HREFTYPE vtable = 0;
    ITypeInfo* interfaceInfo = nullptr;
    // Index -1 asks the dispatch half of a dual interface for its vtable half. On an interface
    // that is not dual this fails, and the member counts as not found.
    HRESULT hr = info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable);
    if (SUCCEEDED(hr)) {
        hr = info->GetRefTypeInfo(vtable, &interfaceInfo);
    }
    info->Release();
    if (FAILED(hr)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The pointer must be the base whose vtable interfaceInfo describes; this itself may point to
    // a different one. asInterface compares with the server's identifiers, so iid_ is translated
    // first.
    hr = interfaceInfo->Invoke(asInterface(StandInServer::instance().interfaceId(iid_)), id, flags,
                               parameters != nullptr ? parameters : &none, result, exception,
                               badArgument);
    interfaceInfo->Release();
    return hr;
}

// Only the object's own interface, under the server's identifier, is said to give error
// information; IDispatch, for one, gets S_FALSE.
HRESULT StandInComObject::InterfaceSupportsErrorInfo(REFIID iid) {
    return iid == StandInServer::instance().interfaceId(iid_) ? S_OK : S_FALSE;
}

// The gate as the vtable methods use it, with a refusal reported through ReportFailure. Invoke
// asks passGate directly, since it has to put the reason in an EXCEPINFO.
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

// Runs a core operation that takes no argument and returns no value, such as the colour
// conversions.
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

// Reads a number from the core. The output is zeroed before the gate is asked, so a refused or
// failed read leaves 0. Out may be LONG or one of the type library's enumerations; the core's
// number is cast to it without a range check.
template <class I, class Out>
HRESULT StandInComObject::integer(std::u16string_view member,
                                  HostResult<std::int32_t> (I::*operation)(), Out* out) {
    *out = Out{};
    HRESULT hr = S_OK;
    I* typed = core<I>(member, hr);
    if (typed == nullptr) {
        return hr;
    }
    const HostResult<std::int32_t> value = (typed->*operation)();
    if (!value) {
        return fail(value.failure());
    }
    *out = static_cast<Out>(value.value());
    return S_OK;
}

// Reads an object from the core and hands it out in a new wrapper. The output is null on every
// failure, and an empty reference from the core is reported as a failure too, so S_OK comes with
// an object.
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
    // The core was queried by the compiled-in identifier, but the new wrapper answers only to the
    // server's. Passing iid on unchanged would end in E_NOINTERFACE wherever the two differ.
    return Wrap(queried.value(), StandInServer::instance().interfaceId(iid),
                reinterpret_cast<void**>(out));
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
    // Anything but VARIANT_FALSE counts as true, so a caller passing 1 gets the same as one
    // passing VARIANT_TRUE, which is -1.
    const HostStatus done = application->StartSwitch(value != VARIANT_FALSE);
    return done ? S_OK : fail(done.failure());
}

HRESULT StandInComObject::get_ActiveDocument(ITwDocument** document) {
    return object(u"ActiveDocument", &ApplicationInterface::CurrentDocument, IID_ITwDocument,
                  document);
}

HRESULT StandInComObject::CreateColor(BSTR text, ITwColor** color) {
    *color = nullptr;
    HRESULT hr = S_OK;
    // Called for its checks alone: the gate, and that this object is an application. The pointer
    // is not needed.
    if (core<ApplicationInterface>(u"CreateColor", hr) == nullptr) {
        return hr;
    }
    // SysStringLen gives 0 for a null BSTR, so null and empty text both ask for the fresh colour.
    if (SysStringLen(text) != 0) {
        return ReportFailure(u"the stand-in reads no color strings.", iid_);
    }
    // A free colour holding the host's fresh colour, as the colour class makes.
    return Wrap(MakeStandInColor(StandInServer::instance().host()),
                StandInServer::instance().interfaceId(IID_ITwColor),
                reinterpret_cast<void**>(color));
}

HRESULT StandInComObject::get_SelectionRange(ITwShapeRange** shapes) {
    return object(u"SelectionRange", &DocumentInterface::SelectedShapes, IID_ITwShapeRange, shapes);
}

HRESULT StandInComObject::Selection(ITwShape** shape) {
    return object(u"Selection", &DocumentInterface::SelectionShape, IID_ITwShape, shape);
}

HRESULT StandInComObject::get_Count(LONG* count) {
    return integer(u"Count", &ShapeCollectionInterface::ShapeCount, count);
}

// Vtable counterpart of the DISPID_NEWENUM branch in Invoke. The caller takes over the
// enumerator's first reference.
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

HRESULT StandInComObject::get_Item(VARIANT index, ITwShape** shape) {
    *shape = nullptr;
    HRESULT hr = gate(u"Item");
    if (FAILED(hr)) {
        return hr;
    }
    VARIANT number;
    VariantInit(&number);
    // The index may come in any type that converts to a LONG, so the text "2" works like the
    // number 2. Text that is no number, 0 and negative values are refused before the core is
    // asked. A VT_I4 owns nothing, so number needs no clearing.
    if (FAILED(VariantChangeType(&number, &index, 0, VT_I4)) || V_I4(&number) < 1) {
        return ReportFailure(u"there is no shape with that index.", iid_);
    }
    // Each call walks an enumerator of its own from the start, so reading item n takes n steps.
    HostResult<std::shared_ptr<Enumerator>> items = core_->newEnum();
    if (!items) {
        return fail(items.failure());
    }
    // Counted from 1, in the collection's order.
    for (LONG position = 1;; ++position) {
        HostResult<std::optional<Variant>> next = items.value()->Next();
        if (!next) {
            return fail(next.failure());
        }
        // With 3 shapes, index 3 returns on the third step, while index 4 meets the end on the
        // fourth and gets the same reason as index 0.
        if (!next.value()) {
            return ReportFailure(u"there is no shape with that index.", iid_);
        }
        const ObjectRef* item = std::get_if<ObjectRef>(&*next.value());
        if (position == V_I4(&number)) {
            return item != nullptr
                       ? Wrap(*item, StandInServer::instance().interfaceId(IID_ITwShape),
                              reinterpret_cast<void**>(shape))
                       : E_UNEXPECTED;
        }
    }
}

HRESULT StandInComObject::readOnly(std::u16string_view member) {
    HRESULT hr = gate(member);
    if (FAILED(hr)) {
        return hr;
    }
    return ReportFailure(u"the stand-in does not write \"" + std::u16string(member) + u"\".", iid_);
}

// This setter and the next three serve vtable callers only: Invoke sends these members to the core
// by name. The RGB setters further down are reached both ways.
HRESULT StandInComObject::put_Fill(ITwFill*) {
    return readOnly(kFillMember);
}

HRESULT StandInComObject::put_UniformColor(ITwColor*) {
    return readOnly(kUniformColorMember);
}

HRESULT StandInComObject::put_Type(cdrOutlineType) {
    return readOnly(kTypeMember);
}

HRESULT StandInComObject::put_Color(ITwColor*) {
    return readOnly(kColorMember);
}

HRESULT StandInComObject::put_RGBRed(LONG) {
    return readOnly(u"RGBRed");
}

HRESULT StandInComObject::put_RGBGreen(LONG) {
    return readOnly(u"RGBGreen");
}

HRESULT StandInComObject::put_RGBBlue(LONG) {
    return readOnly(u"RGBBlue");
}

HRESULT StandInComObject::get_Fill(ITwFill** fill) {
    return object(kFillMember, &ShapeInterface::ShapeFill, IID_ITwFill, fill);
}

HRESULT StandInComObject::get_Outline(ITwOutline** outline) {
    return object(kOutlineMember, &ShapeInterface::ShapeOutline, IID_ITwOutline, outline);
}

// Fill, outline and colour each declare a Type with its own enumeration, so these are three
// overloads told apart by their parameter. Each must read from the matching core interface.
HRESULT StandInComObject::get_Type(cdrFillType* kind) {
    return integer(kTypeMember, &FillInterface::FillKind, kind);
}

HRESULT StandInComObject::get_Type(cdrOutlineType* kind) {
    return integer(kTypeMember, &OutlineInterface::OutlineKind, kind);
}

HRESULT StandInComObject::get_Type(cdrColorType* model) {
    return integer(kTypeMember, &ColorInterface::ModelCode, model);
}

HRESULT StandInComObject::get_UniformColor(ITwColor** color) {
    return object(kUniformColorMember, &FillInterface::FillColor, IID_ITwColor, color);
}

HRESULT StandInComObject::get_Color(ITwColor** color) {
    return object(kColorMember, &OutlineInterface::OutlineColor, IID_ITwColor, color);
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
    // The components are passed on as they came; no range is checked here.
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
    ColorInterface* color = core<ColorInterface>(kCopyAssignMember, hr);
    if (color == nullptr) {
        return hr;
    }
    // held keeps the source's core object within reach while other, a plain pointer into it, is
    // used. A null source or a foreign object gives an empty held, and one of this server's fills
    // fails the cast; all of them end in the same reason.
    const ObjectRef held = CoreOf(source);
    auto* other = dynamic_cast<ColorInterface*>(held.get());
    if (other == nullptr) {
        return ReportFailure(std::u16string(kForeignColorReason), iid_);
    }
    const HostStatus done = color->CopyFrom(*other);
    return done ? S_OK : fail(done.failure());
}

}  // namespace tintwick::comhost
