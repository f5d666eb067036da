#include "window/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QShortcut>

namespace tintwick {

MessageBox::Handler& MessageBox::handler() {
    static Handler current;
    return current;
}

void MessageBox::setHandler(Handler handler) {
    MessageBox::handler() = std::move(handler);
}

void MessageBox::show(QWidget* parent, const QString& title, const QString& text, Icon icon) {
    if (handler()) {
        handler()({title, text, icon});
        return;
    }
    const QMessageBox::Icon qtIcon = icon == Icon::Information ? QMessageBox::Information
                                     : icon == Icon::Warning   ? QMessageBox::Warning
                                                               : QMessageBox::NoIcon;
    QMessageBox box(qtIcon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // Ctrl+C copies the message, as message boxes on Windows do, so that it
    // can be pasted into a bug report.
    QShortcut copy(QKeySequence::Copy, &box);
    QObject::connect(&copy, &QShortcut::activated, &box, [&box] {
        QApplication::clipboard()->setText(box.windowTitle() + "\n\n" + box.text());
    });
    box.exec();
}

}  // namespace tintwick
