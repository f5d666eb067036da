#pragma once

#include <memory>

#include "automation/HostObject.h"
#include "libreoffice/OfficeConnection.h"

namespace tintwick {

// The automation objects of a LibreOffice drawing, made by
// OfficeClassFactory. Each belongs to the connection it was made over and
// fails with "gone away" once that connection has ended.
std::shared_ptr<HostObject> MakeOfficeApplication(const std::shared_ptr<OfficeConnection>& office);
// A free colour (belonging to no shape): RGB black.
std::shared_ptr<HostObject> MakeOfficeColor(const std::shared_ptr<OfficeConnection>& office);

// The texts LibreOffice shows for the undo steps of a Set.
inline constexpr char16_t kSetFillTitle[] = u"Set fill color";
inline constexpr char16_t kSetOutlineTitle[] = u"Set outline color";

}  // namespace tintwick
