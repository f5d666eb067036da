#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

namespace tintwick {

// The stretch of a control in which its text is drawn, in the control's own
// coordinates, cut where a control in front of it begins to cover it (in the
// window's pixels; -1 when none does).
QRect TextRoom(const QWidget& control, const QRect& geometry, int coveredFrom);

// The text a control must show whole: its caption, or for a box the widest
// text it can hold in the given font.
struct TextNeed {
    QString text;  // for a box: empty, the box's widest text is used
    QRect room;
    int maxCharacters = 0;  // for a box: how many characters
    bool hexDigits = false;
};

// `base` when every text fits in it, otherwise the largest smaller size at
// which they all do: of the same family, or of a common sans family when the
// base family would have to become illegibly small.
QFont FittingFont(const QFont& base, const std::vector<TextNeed>& needs);

}  // namespace tintwick
