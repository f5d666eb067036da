#pragma once

#include <optional>

#include "automation/HostColor.h"
#include "exchange/ExchangeEditor.h"
#include "form/PickerView.h"
#include "form/ScreenPixelReader.h"

namespace tintwick {

// Taking a colour from anywhere on the screen, started from the swatch: a
// left-button drag away from it, or the keyboard. While picking, the swatch
// shows the colour under the pointer; taking it writes the three component
// boxes and rebuilds the hex box, exactly as a Get does, so the editor's
// change handlers bring every view into step in either input mode. A plain
// click, a cancel or a release over the swatch itself leaves the editor as
// it was.
class ScreenColorPicker {
  public:
    enum class State {
        Idle,
        Pressed,  // left button down on the swatch, not dragged far enough yet
        Picking,  // live: the swatch follows the pointer
        Waiting,  // delegated: the desktop is letting the user pick
    };
    enum class Key { Left, Right, Up, Down, Take, Cancel };

    // dragDistance: how far (in toolkit pixels) the pointer must move with
    // the button down before a press becomes a pick.
    ScreenColorPicker(PickerView& view, ScreenPixelReader& reader, ExchangeEditor& editor,
                      int dragDistance);
    ScreenColorPicker(const ScreenColorPicker&) = delete;
    ScreenColorPicker& operator=(const ScreenColorPicker&) = delete;

    // Left button pressed on the swatch, the pointer moved, the left button
    // released; positions are global.
    void press(PickerPoint at);
    void move(PickerPoint at);
    void release(PickerPoint at);
    // Starts picking where the pointer is, without a button.
    void startFromKeyboard();
    // Arrow keys (one pixel; step > 1 for a bigger jump), Enter and Escape
    // while picking. False when the key was not the pick's.
    bool key(Key key, int step = 1);
    // Ends a live pick without taking anything (the window lost the grab, a
    // second button was pressed).
    void cancel();

    State state() const { return state_; }
    // The colour under the pointer while picking.
    std::optional<Rgb> underPointer() const { return underPointer_; }

  private:
    void begin();
    void sampleAt(PickerPoint at);
    void finish(bool take, PickerPoint at);
    void take(const Rgb& color);

    PickerView& view_;
    ScreenPixelReader& reader_;
    ExchangeEditor& editor_;
    int dragDistance_;
    State state_ = State::Idle;
    PickerPoint pressedAt_;
    std::optional<Rgb> underPointer_;
};

}  // namespace tintwick
