#include "window/TextFit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <limits>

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
// Sans families whose glyph overhangs are modest (Liberation Sans and its
// clones claim nearly as much as DejaVu Sans), most common first.
constexpr const char* kFallbackFamilies[] = {"Nimbus Sans", "FreeSans", "Arial", "Helvetica"};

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

namespace {

// The widest character of `alphabet` in `font`.
QChar WidestCharacter(const QFont& font, const QString& alphabet) {
    const QFontMetricsF metrics(font);
    QChar widest = alphabet.front();
    for (const QChar c : alphabet) {
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) {
            widest = c;
        }
    }
    return widest;
}

// How much room the tightest text has in `font`, as room over need: 1 or
// more when every text fits.
double FitRatio(const QFont& font, const std::vector<TextNeed>& needs) {
    const QFontMetrics metrics(font);
    // A line edit shows its text whole, wherever the caret has been, only
    // when the text and the font's widest glyph overhangs either side fit its
    // line; otherwise it scrolls and may cut off the first digit.
    const int overhangs =
        std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    const QChar widestDecimal = WidestCharacter(font, kDecimalDigits);
    const QChar widestHex = WidestCharacter(font, kHexDigits);
    double ratio = std::numeric_limits<double>::infinity();
    const auto within = [&ratio](int room, int need) {
        if (need > 0) {
            ratio = std::min(ratio, static_cast<double>(room) / need);
        }
    };
    for (const TextNeed& need : needs) {
        const QString text =
            need.maxCharacters > 0
                ? QString(need.maxCharacters, need.hexDigits ? widestHex : widestDecimal)
                : need.text;
        if (text.isEmpty()) {
            continue;
        }
        within(need.room.width(),
               metrics.horizontalAdvance(text) + (need.maxCharacters > 0 ? overhangs : 0));
        within(need.room.width(), metrics.boundingRect(text).width());
        within(need.room.height(), metrics.capHeight());
    }
    return ratio;
}

// The largest pixel size, from `from` down to the floor, at which `font`
// fits; 0 when none does. Text grows in proportion to the size, so one
// measurement tells where to look, and loading a face at every size in
// between (a few milliseconds each) is spared.
int LargestFittingSize(QFont font, int from, const std::vector<TextNeed>& needs) {
    font.setPixelSize(from);
    const double ratio = FitRatio(font, needs);
    if (ratio >= 1) {
        return from;
    }
    for (int size = std::min(from - 1, static_cast<int>(from * ratio) + 1);
         size >= kSmallestPixelSize; --size) {
        font.setPixelSize(size);
        if (FitRatio(font, needs) >= 1) {
            return size;
        }
    }
    return 0;
}

}  // namespace

QFont FittingFont(const QFont& base, const std::vector<TextNeed>& needs) {
    const double ratio = FitRatio(base, needs);
    if (ratio >= 1) {
        return base;
    }
    const int from = QFontInfo(base).pixelSize();
    QFont best = base;
    int bestSize = 0;
    // Some families claim glyph overhangs so wide (DejaVu Sans: one and a
    // half characters) that a box fits their digits only at an illegible
    // size; a common sans family without them is taken instead. The base
    // family's size is only looked for where it may be legible or where no
    // other family does better: each face loaded costs start-up time.
    if (from * ratio >= kLegiblePixelSize) {
        bestSize = LargestFittingSize(base, from, needs);
    }
    if (bestSize < kLegiblePixelSize) {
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
            if (bestSize >= kLegiblePixelSize) {
                break;  // the most common family that is legible will do
            }
        }
    }
    // Text scales with the size, so the base family cannot fit above
    // from × ratio: looked for only when that may beat the best found.
    if (bestSize < kLegiblePixelSize && from * ratio > bestSize) {
        const int baseSize = LargestFittingSize(base, from, needs);
        if (baseSize >= bestSize) {
            best = base;
            bestSize = baseSize;
        }
    }
    best.setPixelSize(bestSize > 0 ? bestSize : kSmallestPixelSize);
    return best;
}

}  // namespace tintwick
