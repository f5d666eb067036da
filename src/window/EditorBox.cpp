#include "window/EditorBox.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <string>
#include <string_view>

#include "text/CaretAfterRewrite.h"
#include "text/PastedText.h"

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
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
        !isReadOnly()) {
        deselect();
        pasteFrom(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

namespace {

bool IsMenuKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Menu && (key->modifiers() & ~Qt::KeypadModifier) == 0;
}

}  // namespace

bool EditorBox::event(QEvent* event) {
    // The window's options shortcut must not take the Menu key from the box.
    if (event->type() == QEvent::ShortcutOverride && IsMenuKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void EditorBox::keyPressEvent(QKeyEvent* event) {
    if (IsMenuKey(event)) {
        // Where a platform turns the key into a context menu event of its
        // own, that menu is already open and has taken the key.
        const QPoint at = cursorRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at),
                               event->modifiers());
        contextMenuEvent(&menu);
        return;
    }
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        // Ctrl+Shift+Insert is the paste of the selection where there is one.
        const bool selection = event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                               QGuiApplication::clipboard()->supportsSelection();
        pasteFrom(selection ? QClipboard::Selection : QClipboard::Clipboard);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EditorBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (!menu) {
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The line edit's Paste, by its name or by its caption in the toolkit's
    // own words (and so in the user's language), shortcut text aside.
    const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(QLatin1Char('\t'), 0, 0) == paste) {
            action->setObjectName(QStringLiteral("edit-paste"));
            disconnect(action, &QAction::triggered, this, nullptr);
            connect(action, &QAction::triggered, this,
                    [this] { pasteFrom(QClipboard::Clipboard); });
        }
    }
    menu->popup(event->globalPos());
}

void EditorBox::pasteFrom(QClipboard::Mode mode) {
    const std::u16string clipboard = QGuiApplication::clipboard()->text(mode).toStdU16String();
    const std::u16string_view pasted = PastedText(clipboard);
    // As the line edit's own paste: an empty clipboard still replaces a selection.
    if (!pasted.empty() || hasSelectedText()) {
        insert(QString::fromStdU16String(std::u16string(pasted)));
    }
}

}  // namespace tintwick
