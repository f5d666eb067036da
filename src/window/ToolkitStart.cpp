/*
 * Fills in the toolkit's argument vector and runs the check that fits the chosen display route,
 * leaving its message in m_problem. Only the two X11 routes open a probe connection, which then
 * stays in m_probe.
 */
#include "window/ToolkitStart.h"

#include "window/WaylandProbe.h"

namespace tintwick {

ToolkitStart::ToolkitStart(const char* argv0, const char* fallbackName)
    : m_program(argv0 != nullptr ? argv0 : fallbackName) {
    // Points into this object's own string, so m_program must not change from here on.
    m_argv[0] = m_program.data();
    const DisplayRoute route = ChooseDisplayRoute();
    switch (route) {
        case DisplayRoute::kNone:
            m_problem = "no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
            return;
        case DisplayRoute::kToolkit:
            return;
        case DisplayRoute::kWayland:
            m_problem = WaylandProblem();
            return;
        case DisplayRoute::kPreferX11:
            // An option, not the environment variable, so that programs
            // started from here make their own choice.
            m_argv[m_argc++] = m_platformOption;
            // m_argc is now 3, and m_argv[3] stays null as the terminator.
            m_argv[m_argc++] = m_platform;
            [[fallthrough]];
        case DisplayRoute::kX11:
            m_probe = std::make_unique<DisplayProbe>();
            m_problem = m_probe->problem();
            return;
    }
}

}  // namespace tintwick
