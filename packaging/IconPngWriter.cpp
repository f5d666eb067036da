// Writes the window's icon, as the program draws it, to a PNG file for the
// desktop's icon theme, so that the installed icon and the window's icon
// cannot drift apart. Usage: tintwick-icon-png OUTPUT.png
#include <QGuiApplication>
#include <QPixmap>
#include <QString>
#include <cstdio>

#include "window/AppIcon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tintwick-icon-png OUTPUT.png\n");
        return 2;
    }
    // Runs during the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    QGuiApplication app(toolkitArgc, toolkitArgv);

    constexpr int kSize = 16;
    const QPixmap pixmap = tintwick::AppIcon().pixmap(kSize, kSize);
    if (pixmap.width() != kSize || pixmap.height() != kSize) {
        std::fprintf(stderr, "tintwick-icon-png: the icon has no %d x %d pixmap\n", kSize, kSize);
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    if (!pixmap.save(output, "PNG")) {
        std::fprintf(stderr, "tintwick-icon-png: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
