// The smallest comparable program: one Qt Widgets window holding one line edit.
#include <QApplication>
#include <QLineEdit>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    QLineEdit edit(&window);
    window.resize(246, 114);
    window.show();
    return app.exec();
}
