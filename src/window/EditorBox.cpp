#include "window/EditorBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <algorithm>

namespace tintwick {

EditorBox::EditorBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setAcceptDrops(false);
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
