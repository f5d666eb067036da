#include "window/TextFit.h"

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
// Below this a caption is no longer legible, fitting or not.
constexpr int kSmallestPixelSize = 8;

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
    const QFontMetrics metrics(font);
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
        const QRect ink = metrics.boundingRect(text);
        if (metrics.horizontalAdvance(text) > need.room.width() ||
            ink.width() > need.room.width() || metrics.capHeight() > need.room.height()) {
            return false;
        }
    }
    return true;
}

QFont FittingFont(const QFont& base, const std::vector<TextNeed>& needs) {
    if (FitsAll(base, needs)) {
        return base;
    }
    QFont font = base;
    int size = QFontInfo(base).pixelSize();
    while (size > kSmallestPixelSize) {
        --size;
        font.setPixelSize(size);
        if (FitsAll(font, needs)) {
            break;
        }
    }
    return font;
}

}  // namespace tintwick
