#include "window/AppIcon.h"

#include <QImage>
#include <QPixmap>

namespace tintwick {
namespace {

// One of 16 grey levels along the diagonal: white at the top left and black
// at the bottom right, or the other way round.
QRgb DiagonalGrey(int x, int y, bool lightTopLeft) {
    const int distance = x + y;  // 0 .. 30
    int level = 15 - (distance * 15 + 15) / 30;
    if (!lightTopLeft) {
        level = 15 - level;
    }
    const int grey = level * 17;
    return qRgb(grey, grey, grey);
}

}  // namespace

QIcon AppIcon() {
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool ring =
                x >= 2 && x <= 13 && y >= 2 && y <= 13 && !(x >= 4 && x <= 11 && y >= 4 && y <= 11);
            const bool inside = x >= 4 && x <= 11 && y >= 4 && y <= 11;
            if (ring) {
                image.setPixel(x, y, qRgb(0, 0, 0));
            } else if (inside) {
                // The inner square is shaded the other way round, over its own span.
                image.setPixel(x, y, DiagonalGrey((x - 4) * 2 + 1, (y - 4) * 2 + 1, false));
            } else {
                image.setPixel(x, y, DiagonalGrey(x, y, true));
            }
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace tintwick
