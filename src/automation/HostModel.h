#pragma once

#include <memory>

#include "automation/HostBackend.h"
#include "automation/HostColor.h"
#include "automation/HostObject.h"

namespace tintwick {

// The automation objects of a drawing application over its backend: the
// application, its document, the selected shapes and their enumerator, a
// shape, its fill and outline, and colours. Each is known in failures by its
// role ("fill", "document"), answers one interface, refuses by-name members
// it does not have and fails as "gone away" once its host is.
std::shared_ptr<HostObject> MakeHostApplication(std::shared_ptr<HostBackend> backend);
// A free colour (belonging to no shape) holding `value`.
std::shared_ptr<HostObject> MakeHostColor(std::shared_ptr<HostBackend> backend,
                                          const HostColor& value);

}  // namespace tintwick
