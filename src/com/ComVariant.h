#pragma once

#include <oaidl.h>

#include <optional>

#include "host/HostObject.h"

namespace tintwick {

// A by-name value into a VARIANT (which must be empty). Objects must be the
// drawing application's own (ComObjectProxy); false for any other.
bool ToComVariant(const Variant& value, VARIANT& out);

// A VARIANT the host gave into a by-name value: empty, booleans, whole
// numbers up to 32 bits, floating point, texts and objects (a null object
// is empty). By-reference values are read through. nullopt for anything else.
std::optional<Variant> FromComVariant(const VARIANT& value);

}  // namespace tintwick
