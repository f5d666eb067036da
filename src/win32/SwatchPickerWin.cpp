/*
 * Feeds the swatch's mouse messages and the pick's keys to a ScreenColorPicker and carries out the
 * PickerView calls on the window. A press captures the mouse, positions go to the picker in screen
 * coordinates, and the picker's state decides which button and move messages count as consumed.
 * Losing the capture to another window cancels the pick, while releasing_ marks the losses caused
 * here.
 */
#include "win32/SwatchPickerWin.h"

#include <utility>

namespace tintwick::win32 {
namespace {

// Shift with an arrow key jumps this far, for crossing the screen quickly.
constexpr int kBigStep = 10;

PickerPoint CursorPoint() {
    POINT at{};
    GetCursorPos(&at);
    return {at.x, at.y};
}

int DragDistance() {
    // The system's own measure of a drag, on either axis; the picker adds them.
    return GetSystemMetrics(SM_CXDRAG);
}

}  // namespace

SwatchPickerWin::SwatchPickerWin(HWND swatch, ExchangeEditor& editor,
                                 std::unique_ptr<ScreenPixelReader> reader)
    : swatch_(swatch),
      reader_(std::move(reader)),
      picker_(std::make_unique<ScreenColorPicker>(*this, *reader_, editor, DragDistance())),
      cross_(LoadCursorW(nullptr, IDC_CROSS)) {}

SwatchPickerWin::~SwatchPickerWin() {
    // The picker was given this object and the reader, so it goes first, while both still exist.
    picker_.reset();
    setPreviewBrush(nullptr);
}

bool SwatchPickerWin::swatchMessage(UINT message, WPARAM wParam, LPARAM) {
    // Taken before the event is handled, so a move that starts a pick still returns false.
    const bool picking = isPicking();
    switch (message) {
        case WM_LBUTTONDOWN:
            if (picker_->state() == ScreenColorPicker::State::Idle) {
                picker_->press(CursorPoint());
                // Motion away from the swatch reaches it only while captured.
                SetCapture(swatch_);
            }
            return true;
        case WM_MOUSEMOVE:
            picker_->move(CursorPoint());
            return picking;
        case WM_LBUTTONUP: {
            // Read before release(), which may change the state.
            const bool pressed = picker_->state() == ScreenColorPicker::State::Pressed;
            picker_->release(CursorPoint());
            if (pressed && GetCapture() == swatch_) {
                // ReleaseCapture sends WM_CAPTURECHANGED before it returns, so the flag need only
                // span the call.
                releasing_ = true;
                ReleaseCapture();
                releasing_ = false;
            }
            return true;
        }
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (picking || picker_->state() == ScreenColorPicker::State::Pressed) {
                // Another button during a pick ends it, and opens nothing.
                buttonCancelled_ = picking;
                picker_->cancel();
                return picking;
            }
            return false;
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // The button comes up after its press has ended the pick, so the flag has the release
            // swallowed too. The exchange stands first so that the flag is cleared either way.
            if (std::exchange(buttonCancelled_, false) || picking) {
                return true;
            }
            return false;
        case WM_CAPTURECHANGED:
            // Another window took the pointer: the pick cannot go on.
            if (!releasing_) {
                picker_->cancel();
            }
            return false;
        case WM_SETCURSOR:
            if (picking) {
                SetCursor(cross_);
                return true;
            }
            return false;
        default:
            (void)wParam;
            return false;
    }
}

void SwatchPickerWin::pickKey(WPARAM virtualKey) {
    // GetKeyState sets the high bit of its short for a key held down, hence the test for a
    // negative value.
    const int step = GetKeyState(VK_SHIFT) < 0 ? kBigStep : 1;
    switch (virtualKey) {
        case VK_LEFT:
            picker_->key(ScreenColorPicker::Key::Left, step);
            break;
        case VK_RIGHT:
            picker_->key(ScreenColorPicker::Key::Right, step);
            break;
        case VK_UP:
            picker_->key(ScreenColorPicker::Key::Up, step);
            break;
        case VK_DOWN:
            picker_->key(ScreenColorPicker::Key::Down, step);
            break;
        case VK_RETURN:
            picker_->key(ScreenColorPicker::Key::Take);
            break;
        case VK_ESCAPE:
            picker_->key(ScreenColorPicker::Key::Cancel);
            break;
        default:
            break;
    }
}

bool SwatchPickerWin::beginPicking() {
    if (!IsWindowVisible(swatch_)) {
        return false;
    }
    SetCapture(swatch_);
    // No WM_SETCURSOR comes while the mouse is captured, so the cross is set here at once.
    SetCursor(cross_);
    return GetCapture() == swatch_;
}

void SwatchPickerWin::endPicking() {
    if (GetCapture() == swatch_) {
        releasing_ = true;
        ReleaseCapture();
        releasing_ = false;
    }
}

void SwatchPickerWin::previewColor(const Rgb& color) {
    setPreviewBrush(CreateSolidBrush(RGB(color.red, color.green, color.blue)));
    InvalidateRect(swatch_, nullptr, TRUE);
    // Paints now rather than when the message queue runs empty, so the color keeps up with the
    // pointer.
    UpdateWindow(swatch_);
}

void SwatchPickerWin::restoreSwatch() {
    if (previewBrush_ != nullptr) {
        setPreviewBrush(nullptr);
        InvalidateRect(swatch_, nullptr, TRUE);
    }
}

// Takes ownership of the brush and deletes the one before, so a handle from previewBrush() lasts
// only until the next change.
void SwatchPickerWin::setPreviewBrush(HBRUSH brush) {
    if (previewBrush_ != nullptr) {
        DeleteObject(previewBrush_);
    }
    previewBrush_ = brush;
}

bool SwatchPickerWin::isOverSwatch(PickerPoint at) const {
    RECT rect{};
    // PtInRect leaves out the right and bottom edges: over 100 to 120, 119 is inside and 120 is
    // not.
    return IsWindowVisible(swatch_) && GetWindowRect(swatch_, &rect) &&
           PtInRect(&rect, POINT{at.x, at.y});
}

PickerPoint SwatchPickerWin::pointerPosition() const {
    return CursorPoint();
}

}  // namespace tintwick::win32
