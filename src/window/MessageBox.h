#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tintwick {

// Every message box of the program goes through here, so that tests can
// answer the boxes without a person. Texts are always shown as plain text:
// some of them carry outside input (a file name, a host's error text).
class MessageBox {
  public:
    enum class Icon { None, Information, Warning };

    struct Shown {
        QString title;
        QString text;
        Icon icon;
    };
    // Called instead of showing a real box; the box counts as answered with
    // OK when the handler returns.
    using Handler = std::function<void(const Shown&)>;

    // Modal: returns once the box has been closed.
    static void show(QWidget* parent, const QString& title, const QString& text, Icon icon);

    // An empty handler restores the real message boxes.
    static void setHandler(Handler handler);

  private:
    static Handler& handler();
};

}  // namespace tintwick
