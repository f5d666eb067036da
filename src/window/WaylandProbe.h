#pragma once

#include <string>
#include <vector>

namespace tintwick {

// Whether the toolkit's Wayland platform can start, asked before it starts,
// since the toolkit aborts with a trace when it cannot: the compositor named
// by WAYLAND_DISPLAY (wayland-0 when unset; a name relative to
// XDG_RUNTIME_DIR or an absolute path) takes connections, and the toolkit's
// Wayland plugin is installed. Empty when both hold; otherwise one line
// saying why, such as "cannot open display wayland-9".
std::string WaylandProblem();

// The folders the toolkit loads its platform plugins from: its own, and
// those QT_PLUGIN_PATH and QT_QPA_PLATFORM_PLUGIN_PATH add.
std::vector<std::string> PlatformPluginFolders();

// Whether one of `folders` holds a Wayland platform plugin.
bool HasWaylandPlugin(const std::vector<std::string>& folders);

}  // namespace tintwick
