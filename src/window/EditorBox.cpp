#include "window/EditorBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <string_view>

#include "text/CaretAfterRewrite.h"

namespace tintwick {

EditorBox::EditorBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setAcceptDrops(false);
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
    const QString after = this->text();
    setCursorPosition(CaretAfterRewrite(
        std::u16string_view(reinterpret_cast<const char16_t*>(before.utf16()), before.size()),
        std::u16string_view(reinterpret_cast<const char16_t*>(after.utf16()), after.size()),
        caret));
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
