#pragma once

#include <memory>

#include "automation/HostObject.h"
#include "standin/DrawingHost.h"

namespace tintwick {

// The stand-in host's automation objects, made by StandInClassFactory. Each
// is a view onto the DrawingHost it was made for and fails with "gone away"
// once that host no longer exists.
std::shared_ptr<HostObject> MakeStandInApplication(const std::shared_ptr<DrawingHost>& host);
// A free colour (belonging to no shape) holding the host's fresh colour.
std::shared_ptr<HostObject> MakeStandInColor(const std::shared_ptr<DrawingHost>& host);

}  // namespace tintwick
