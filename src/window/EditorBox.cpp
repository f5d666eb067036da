#include "window/EditorBox.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>

namespace tintwick {

EditorBox::EditorBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setAcceptDrops(false);
    cancelOverhangRoom();
}

void EditorBox::cancelOverhangRoom() {
    // The line edit moves its text in by these overhangs and scrolls it when
    // the text and both overhangs do not fit; negative text margins of the
    // same size leave the text where it would be without them. Digits and
    // letters stay well inside their advance, so nothing is drawn outside.
    const QFontMetrics metrics(font());
    setTextMargins(-std::max(0, -metrics.minLeftBearing()), 0,
                   -std::max(0, -metrics.minRightBearing()), 0);
}

void EditorBox::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        cancelOverhangRoom();
    }
}

int CaretAfterRewrite(const QString& before, const QString& after, int caret) {
    const int oldLength = static_cast<int>(before.size());
    const int newLength = static_cast<int>(after.size());
    int prefix = 0;
    while (prefix < oldLength && prefix < newLength && before[prefix] == after[prefix]) {
        ++prefix;
    }
    int suffix = 0;
    while (suffix < oldLength - prefix && suffix < newLength - prefix &&
           before[oldLength - 1 - suffix] == after[newLength - 1 - suffix]) {
        ++suffix;
    }
    if (caret < prefix) {
        return caret;
    }
    if (caret > oldLength - suffix) {
        return caret - (oldLength - newLength);
    }
    // In the rewritten stretch or at its edge, where the user's edit was:
    // after what the rewrite put there, as if it had been typed.
    return newLength - suffix;
}

void EditorBox::writeText(const QString& text) {
    if (text == this->text()) {
        return;
    }
    if (!hasFocus()) {
        setText(text);
        return;
    }
    const QString before = this->text();
    const int caret = cursorPosition();
    setText(text);  // raises the change, nested, before it returns
    // A nested write may have rewritten the box again; map from what the
    // user's edit left to what the box holds now.
    setCursorPosition(CaretAfterRewrite(before, this->text(), caret));
}

void EditorBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    focusByPress_ = event->reason() == Qt::MouseFocusReason;
    if (focusByPress_) {
        focusSelectionStart_ = selectionStart();
        focusSelectionLength_ = static_cast<int>(selectedText().size());
    }
}

void EditorBox::focusOutEvent(QFocusEvent* event) {
    focusByPress_ = false;
    pressKeepsSelection_ = false;
    QLineEdit::focusOutEvent(event);
}

void EditorBox::mousePressEvent(QMouseEvent* event) {
    const bool restore = focusByPress_;
    focusByPress_ = false;
    QLineEdit::mousePressEvent(event);
    if (!restore || event->button() != Qt::LeftButton) {
        return;
    }
    pressKeepsSelection_ = true;
    pressCaret_ = cursorPosition();
    pressAt_ = event->position().toPoint();
    if (focusSelectionStart_ >= 0 && focusSelectionLength_ > 0) {
        setSelection(focusSelectionStart_, focusSelectionLength_);
    }
}

void EditorBox::mouseMoveEvent(QMouseEvent* event) {
    if (pressKeepsSelection_ && (event->buttons() & Qt::LeftButton)) {
        if ((event->position().toPoint() - pressAt_).manhattanLength() <
            QApplication::startDragDistance()) {
            return;  // a click's jitter, not a drag: the selection stays
        }
        // A drag: it selects from where the press put the caret.
        pressKeepsSelection_ = false;
        setCursorPosition(pressCaret_);
    }
    QLineEdit::mouseMoveEvent(event);
}

void EditorBox::mouseReleaseEvent(QMouseEvent* event) {
    pressKeepsSelection_ = false;
    QLineEdit::mouseReleaseEvent(event);
}

}  // namespace tintwick
