#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// The window manager's frame around a top-level window: how many pixels of
// border and title bar it adds on each side of the client area. A window
// placed by its outer edge needs these to know where its client area goes.
//
// On X11 they come from the EWMH property _NET_FRAME_EXTENTS. A window the
// window manager has not taken over yet has none, so for one that is about
// to be shown the window manager is asked for the frame it will give
// (_NET_REQUEST_FRAME_EXTENTS), which lets the window be mapped at its final
// place instead of jumping there afterwards. Elsewhere (Windows, where the
// toolkit knows the frame before showing; Wayland, where clients do not
// place themselves; the offscreen platform) nothing is known from here and
// the toolkit's own placement applies.
//
// The handle is the window's native handle (QWidget::winId()); 0 stands for
// no window. Kept free of toolkit headers like the other platform modules.

namespace tintwick {

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// What a window about to be shown can learn of its frame.
struct FrameEstimate {
    enum class Status {
        // The extents are those the window will get.
        Known,
        // A window manager that reports frame extents runs, but gave none in
        // time; it sets them when it takes the window over.
        Later,
        // Nothing to ask: no window manager, or one that reports no extents.
        Unavailable,
    };
    Status status = Status::Unavailable;
    FrameExtents extents;
};

// The extents the window manager has set on a window it manages; nothing
// while it has set none. Does not wait.
std::optional<FrameExtents> CurrentFrameExtents(std::uintptr_t handle);

// For a window that is not shown yet: asks the window manager for the frame
// it will give the window and waits at most `wait` for the answer. The
// answer depends on the window's decorations and size limits, so ask once
// they are final, just before showing it.
FrameEstimate EstimateFrameExtents(std::uintptr_t handle, std::chrono::milliseconds wait);

}  // namespace tintwick
