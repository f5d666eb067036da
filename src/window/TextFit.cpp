#include "window/TextFit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

namespace tintwick {
namespace {

// A line edit keeps this much room either side of its text, and one pixel
// for the caret; a wider text scrolls and loses its first character.
constexpr int kLineEditMargin = 2;
constexpr int kCaretWidth = 1;
// Below this a text is no longer legible, fitting or not; below the second
// a family that fits at a larger size is preferred.
constexpr int kSmallestPixelSize = 6;
constexpr int kLegiblePixelSize = 10;
// Sans families with modest overhangs, most common first.
constexpr const char* kFallbackFamilies[] = {
    "Liberation Sans", "Nimbus Sans", "Arimo", "FreeSans", "Noto Sans", "Arial", "Helvetica"};

const QString kDecimalDigits = QStringLiteral("0123456789");
const QString kHexDigits = QStringLiteral("0123456789ABCDEFabcdef");

}  // namespace

QRect TextRoom(const QWidget& control, const QRect& geometry, const QRect& coveredFrom) {
    const QRect local(QPoint(0, 0), geometry.size());
    QRect room = local;
    QStyle* style = control.style();
    if (qobject_cast<const QLineEdit*>(&control) != nullptr) {
        QStyleOptionFrame option;
        option.initFrom(&control);
        option.rect = local;
        option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &control);
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        room = style->subElementRect(QStyle::SE_LineEditContents, &option, &control)
                   .adjusted(kLineEditMargin, 0, -kLineEditMargin - kCaretWidth, 0);
    } else if (qobject_cast<const QRadioButton*>(&control) != nullptr) {
        QStyleOptionButton option;
        option.initFrom(&control);
        option.rect = local;
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &option, &control);
    } else if (qobject_cast<const QPushButton*>(&control) != nullptr) {
        QStyleOptionButton option;
        option.initFrom(&control);
        option.rect = local;
        room = style->subElementRect(QStyle::SE_PushButtonContents, &option, &control);
    }
    if (coveredFrom.isValid() && coveredFrom.intersects(geometry)) {
        room.setRight(std::min(room.right(), coveredFrom.left() - geometry.left() - 1));
    }
    return room;
}

QString WidestText(const QFont& font, const QString& alphabet, int count) {
    const QFontMetricsF metrics(font);
    QChar widest = alphabet.front();
    for (const QChar c : alphabet) {
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) {
            widest = c;
        }
    }
    return QString(count, widest);
}

bool FitsAll(const QFont& font, const std::vector<TextNeed>& needs) {
    const QFontMetrics metrics(font);
    for (const TextNeed& need : needs) {
        const QString text =
            need.maxCharacters > 0
                ? WidestText(font, need.hexDigits ? kHexDigits : kDecimalDigits, need.maxCharacters)
                : need.text;
        if (text.isEmpty()) {
            continue;
        }
        // A line edit shows its text whole, wherever the caret has been, only
        // when the text and the font's widest glyph overhangs either side fit
        // its line; otherwise it scrolls and may cut off the first digit.
        const int overhangs = need.maxCharacters > 0 ? std::max(0, -metrics.minLeftBearing()) +
                                                           std::max(0, -metrics.minRightBearing())
                                                     : 0;
        const QRect ink = metrics.boundingRect(text);
        if (metrics.horizontalAdvance(text) + overhangs > need.room.width() ||
            ink.width() > need.room.width() || metrics.capHeight() > need.room.height()) {
            return false;
        }
    }
    return true;
}

namespace {

// The largest pixel size, from the base font's down to the floor, at which
// `font` fits; 0 when none does.
int LargestFittingSize(QFont font, int from, const std::vector<TextNeed>& needs) {
    for (int size = from; size >= kSmallestPixelSize; --size) {
        font.setPixelSize(size);
        if (FitsAll(font, needs)) {
            return size;
        }
    }
    return 0;
}

}  // namespace

QFont FittingFont(const QFont& base, const std::vector<TextNeed>& needs) {
    if (FitsAll(base, needs)) {
        return base;
    }
    const int from = QFontInfo(base).pixelSize();
    QFont best = base;
    int bestSize = LargestFittingSize(base, from, needs);
    if (bestSize < kLegiblePixelSize) {
        // Some families claim glyph overhangs so wide (DejaVu Sans: one and a
        // half characters) that a box fits their digits only at an illegible
        // size; a common sans family without them is taken instead.
        for (const char* name : kFallbackFamilies) {
            const QString family = QString::fromLatin1(name);
            if (!QFontDatabase::hasFamily(family)) {
                continue;
            }
            QFont candidate = base;
            candidate.setFamily(family);
            const int size = LargestFittingSize(candidate, from, needs);
            if (size > bestSize) {
                best = candidate;
                bestSize = size;
            }
        }
    }
    best.setPixelSize(bestSize > 0 ? bestSize : kSmallestPixelSize);
    return best;
}

}  // namespace tintwick
