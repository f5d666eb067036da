#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QPoint>

namespace tintwick {

// A text box of the colour editor. Two things differ from a plain line edit:
//
// - Focus that arrives with a mouse press keeps the selection that the focus
//   handler made, as Tab does. The line edit's own press handling would
//   otherwise place the caret and clear it, so that a click into a full box
//   followed by typing were refused or appended. A press that turns into a
//   drag selects what the drag covers; a click into a box that already has
//   the focus only moves the caret.
// - Writes from code keep the caret where the user was editing. A write that
//   leaves the text as it is does nothing at all (the toolkit would move the
//   caret to the end); one that changes it keeps the caret at the same place
//   relative to the unchanged text around the edit.
//
// Drops are refused: a dropped text would bypass the editor's clamp in the
// mode where the box does not drive.
//
// A paste (Ctrl+V, Shift+Insert, the middle button, the menu's Paste) leaves
// out one line break at the end of the clipboard's text, which a line copied
// from a terminal brings along. The Menu key opens the box's own menu, as a
// right click into it does; Shift+F10 is the window's key for its options.
class EditorBox : public QLineEdit {
    Q_OBJECT

  public:
    explicit EditorBox(const QString& text, QWidget* parent = nullptr);

    // Writes the text as the editor does: at once, raising the change only
    // when the text really changes.
    void writeText(const QString& text);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The paste and the menu of the box.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void pasteFrom(QClipboard::Mode mode);

    // Set when the focus came with a mouse press that has not been handled
    // yet; holds the selection the focus handler left.
    bool focusByPress_ = false;
    int focusSelectionStart_ = -1;
    int focusSelectionLength_ = 0;
    // Between that press and its release or drag.
    bool pressKeepsSelection_ = false;
    int pressCaret_ = 0;
    QPoint pressAt_;
};

}  // namespace tintwick
