#pragma once

#include <QIcon>

namespace tintwick {

// The window icon, drawn here rather than kept as a file: 16 x 16 pixels in
// 16 grey levels.
QIcon AppIcon();

}  // namespace tintwick
