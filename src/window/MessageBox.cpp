#include "window/MessageBox.h"

#include <QMessageBox>

namespace tintwick {

MessageBox::Handler& MessageBox::handler() {
    static Handler current;
    return current;
}

void MessageBox::setHandler(Handler handler) { MessageBox::handler() = std::move(handler); }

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
    box.exec();
}

}  // namespace tintwick
