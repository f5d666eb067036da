#pragma once

#include "automation/HostColor.h"

namespace tintwick {

// What the screen colour pick needs of the window around the swatch.
// Positions are the toolkit's global pointer positions.
struct PickerPoint {
    int x = 0;
    int y = 0;
};

class PickerView {
  public:
    virtual ~PickerView() = default;

    // Shows the picking cursor and grabs the pointer and the keyboard, so
    // that every motion, release and key comes to the pick wherever the
    // pointer is; false when they cannot be grabbed.
    virtual bool beginPicking() = 0;
    // Gives pointer and keyboard back and shows the usual cursor.
    virtual void endPicking() = 0;

    // The swatch shows the colour under the pointer while picking; restoring
    // shows the editor's own colour again.
    virtual void previewColor(const Rgb& color) = 0;
    virtual void restoreSwatch() = 0;

    // Around the writes of a taken colour into the boxes.
    virtual void takingColor(const Rgb& color) = 0;
    virtual void colorTaken() = 0;

    virtual bool isOverSwatch(PickerPoint at) const = 0;
    virtual PickerPoint pointerPosition() const = 0;
};

}  // namespace tintwick
