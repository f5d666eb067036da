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
#include <memory>

#include "form/FittingSize.h"
#include "window/PreferredFoundry.h"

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

}  // namespace

QRect TextRoom(const QWidget& control, const QRect& geometry, int coveredFrom) {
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
    if (coveredFrom >= 0) {
        room.setRight(std::min(room.right(), coveredFrom - geometry.left() - 1));
    }
    return room;
}

namespace {

// A Qt font at its size.
class QtFontMeasure : public FontMeasure {
  public:
    explicit QtFontMeasure(const QFont& font) : metrics_(font), exact_(font) {}

    int advance(std::u16string_view text) const override {
        return metrics_.horizontalAdvance(ToQString(text));
    }
    int inkWidth(std::u16string_view text) const override {
        return metrics_.boundingRect(ToQString(text)).width();
    }
    double characterAdvance(char16_t character) const override {
        return exact_.horizontalAdvance(QChar(character));
    }
    int capHeight() const override { return metrics_.capHeight(); }
    // Qt knows the whole font's overhangs only.
    int overhangs(std::u16string_view /*alphabet*/) const override {
        return std::max(0, -metrics_.minLeftBearing()) + std::max(0, -metrics_.minRightBearing());
    }

  private:
    static QString ToQString(std::u16string_view text) {
        return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    }

    QFontMetrics metrics_;
    QFontMetricsF exact_;
};

std::vector<FitNeed> ToFitNeeds(const std::vector<TextNeed>& needs) {
    std::vector<FitNeed> out;
    out.reserve(needs.size());
    for (const TextNeed& need : needs) {
        out.push_back({need.text.toStdU16String(), need.room.width(), need.room.height(),
                       need.maxCharacters, need.hexDigits});
    }
    return out;
}

double FitRatio(const QFont& font, const std::vector<FitNeed>& needs) {
    return FitRatio(QtFontMeasure(font), needs);
}

// The largest pixel size, from `from` down to the floor, at which `font`
// fits; 0 when none does.
int LargestFittingSize(const QFont& font, int from, const std::vector<FitNeed>& needs) {
    return LargestFittingSize(
        [&font](int size) {
            QFont sized = font;
            sized.setPixelSize(size);
            return std::make_unique<QtFontMeasure>(sized);
        },
        from, kSmallestPixelSize, needs);
}

}  // namespace

QFont FittingFont(const QFont& base, const std::vector<TextNeed>& textNeeds) {
    const std::vector<FitNeed> needs = ToFitNeeds(textNeeds);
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
            candidate.setFamily(PreferredFoundryFamily(family));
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
