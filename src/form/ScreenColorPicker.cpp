#include "form/ScreenColorPicker.h"

#include <cstdlib>
#include <utility>

#include "text/DecimalText.h"

namespace tintwick {

ScreenColorPicker::ScreenColorPicker(PickerView& view, ScreenPixelReader& reader,
                                     ExchangeEditor& editor, int dragDistance)
    : view_(view), reader_(reader), editor_(editor), dragDistance_(dragDistance) {}

void ScreenColorPicker::press(PickerPoint at) {
    if (state_ == State::Idle) {
        state_ = State::Pressed;
        pressedAt_ = at;
    }
}

void ScreenColorPicker::move(PickerPoint at) {
    switch (state_) {
        case State::Pressed:
            // The same measure the toolkit uses to tell a drag from a click.
            if (std::abs(at.x - pressedAt_.x) + std::abs(at.y - pressedAt_.y) >= dragDistance_) {
                begin();
                if (state_ == State::Picking) {
                    sampleAt(at);
                }
            }
            break;
        case State::Picking:
            sampleAt(at);
            break;
        case State::Idle:
        case State::Waiting:
            break;
    }
}

void ScreenColorPicker::release(PickerPoint at) {
    switch (state_) {
        case State::Pressed:
            state_ = State::Idle;  // a click, not a drag: nothing happens
            break;
        case State::Picking:
            finish(true, at);
            break;
        case State::Idle:
        case State::Waiting:
            break;
    }
}

void ScreenColorPicker::startFromKeyboard() {
    if (state_ != State::Idle) {
        return;
    }
    begin();
    if (state_ == State::Picking) {
        sampleAt(view_.pointerPosition());
    }
}

bool ScreenColorPicker::key(Key key, int step) {
    if (state_ != State::Picking) {
        return false;
    }
    switch (key) {
        case Key::Left:
            reader_.movePointerBy(-step, 0);
            break;
        case Key::Right:
            reader_.movePointerBy(step, 0);
            break;
        case Key::Up:
            reader_.movePointerBy(0, -step);
            break;
        case Key::Down:
            reader_.movePointerBy(0, step);
            break;
        case Key::Take:
            finish(true, view_.pointerPosition());
            return true;
        case Key::Cancel:
            finish(false, view_.pointerPosition());
            return true;
    }
    // The pointer's own motion follows as an event; the swatch is brought up
    // to date now, so that it never lags a key.
    sampleAt(view_.pointerPosition());
    return true;
}

void ScreenColorPicker::cancel() {
    if (state_ == State::Picking) {
        finish(false, view_.pointerPosition());
    } else if (state_ == State::Pressed) {
        state_ = State::Idle;
    }
}

void ScreenColorPicker::begin() {
    switch (reader_.mode()) {
        case ScreenPixelReader::Mode::Live:
            if (view_.beginPicking()) {
                state_ = State::Picking;
                underPointer_.reset();
            } else {
                state_ = State::Idle;
            }
            break;
        case ScreenPixelReader::Mode::Delegated:
            state_ = State::Waiting;
            reader_.pickElsewhere([this](std::optional<Rgb> color) {
                state_ = State::Idle;
                if (color) {
                    take(*color);
                }
            });
            break;
        case ScreenPixelReader::Mode::Unavailable:
            // The tooltip says why; the press stays a click.
            break;
    }
}

void ScreenColorPicker::sampleAt(PickerPoint at) {
    if (view_.isOverSwatch(at)) {
        // Releasing here cancels, so the swatch shows what it will keep.
        underPointer_.reset();
        view_.restoreSwatch();
        return;
    }
    if (std::optional<Rgb> color = reader_.colorUnderPointer()) {
        underPointer_ = color;
        view_.previewColor(*color);
    }
}

void ScreenColorPicker::finish(bool takeColor, PickerPoint at) {
    std::optional<Rgb> color;
    if (takeColor && !view_.isOverSwatch(at)) {
        // The pixel at the moment of release, which may have changed since
        // the last motion; what the swatch shows when it cannot be read.
        color = reader_.colorUnderPointer();
        if (!color) {
            color = underPointer_;
        }
    }
    state_ = State::Idle;
    underPointer_.reset();
    view_.endPicking();
    view_.restoreSwatch();
    if (color) {
        take(*color);
    }
}

void ScreenColorPicker::take(const Rgb& color) {
    view_.takingColor(color);
    const std::int32_t components[3] = {color.red, color.green, color.blue};
    for (int i = 0; i < 3; ++i) {
        editor_.setComponentText(i, DecimalText(components[i]));
    }
    editor_.RefreshHex();
    view_.colorTaken();
}

}  // namespace tintwick
