#pragma once

#include <oaidl.h>

#include <functional>
#include <optional>

#include "automation/HostObject.h"

namespace tintwick {

// How objects cross: an object into an IDispatch (AddRef'd; null when the
// object cannot cross), and a COM object into an object.
using ObjectToDispatch = std::function<IDispatch*(const ObjectRef&)>;
using DispatchToObject = std::function<ObjectRef(IUnknown*)>;

// A by-name value into a VARIANT (which must be empty); false when an object
// cannot cross.
bool ToComVariant(const Variant& value, VARIANT& out, const ObjectToDispatch& toDispatch);

// A VARIANT into a by-name value: empty, booleans, whole numbers up to 32
// bits, floating point, texts and objects (a null object is empty).
// By-reference values are read through. nullopt for anything else.
std::optional<Variant> FromComVariant(const VARIANT& value, const DispatchToObject& toObject);

// The client's crossings: objects are the drawing application's own proxies.
bool ToComVariant(const Variant& value, VARIANT& out);
std::optional<Variant> FromComVariant(const VARIANT& value);

}  // namespace tintwick
