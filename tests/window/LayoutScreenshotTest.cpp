/*
 * Checks what is really painted in each layout against the placement table from LayoutFor, by
 * grabbing the window's picture and reading its pixels. The swatch gets a colour unlike the rest
 * of the window, the layout is applied, and the grab is repeated until the new size and colour
 * appear. A second, settled picture is then walked control by control, with each table entry
 * turned from twips into a pixel rectangle. The whole class is skipped on platforms other than
 * xcb.
 */
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "controls/SeparatorLine.h"
#include "form/Layouts.h"
#include "window/MainWindow.h"

using tintwick::qt::MainWindow;

// Grabs the window from the X server and checks, pixel by pixel where the
// layout fixes them, the swatch's rectangle, the separator's two-pixel
// etched line and the text boxes' places. Set TINTWICK_SHOTS=DIR to keep
// the pictures.
class LayoutScreenshotTest : public QObject {
    Q_OBJECT

  private:
    // The same magenta as the 0xFF00FF given to setSwatchColor; it reads the same whether red or
    // blue comes first. qRgb sets alpha to 255, so compared pixels must be opaque too.
    static constexpr QRgb kSwatch = qRgb(255, 0, 255);

    // Each value is divided and rounded by itself: 1800 twips give 120 pixels, -15 give -1. The 15
    // holds only at 96 dots per inch.
    static QRect Pixels(const tintwick::ControlPlacement& place) {
        return QRect(qRound(place.left / 15), qRound(place.top / 15), qRound(place.width / 15),
                     qRound(place.height / 15));
    }

  private slots:
    void initTestCase() {
        // A skip in initTestCase() skips every test function of the class.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QSKIP("needs an X server");
        }
    }

    void eachLayoutShowsItsControls_data() {
        QTest::addColumn<int>("layout");
        QTest::newRow("default") << 1;
        QTest::newRow("wide 1") << 2;
        QTest::newRow("wide 2") << 3;
    }
    void eachLayoutShowsItsControls() {
        QFETCH(int, layout);
        MainWindow form;
        form.setSwatchColor(0xFF00FF);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // An inch has 1440 twips, and 1440 / 96 = 15. At another resolution the divisions by 15
        // would give wrong rectangles, so the test stops here.
        QCOMPARE(form.twipsPerPixelX(), 15.0f);
        form.ApplyLayout(static_cast<std::int16_t>(layout));
        const tintwick::Layout& table = tintwick::LayoutFor(static_cast<std::int16_t>(layout));
        const QSize client(qRound(table.clientWidth / 15), qRound(table.clientHeight / 15));
        // X resizes a window asynchronously, so the size is polled rather than read once.
        QTRY_COMPARE(form.size(), client);
        QImage shot;
        // Wait until the X server shows the new arrangement.
        QTRY_VERIFY_WITH_TIMEOUT((shot = form.screen()->grabWindow(form.winId()).toImage(),
                                  shot.size() == client && shot.pixel(3, 3) == kSwatch),
                                 5000);
        // The pixel at (3, 3) lies in the swatch in every layout, so a match says nothing about
        // the other controls. The pause lets them paint before the final grab.
        QTest::qWait(200);
        shot =
            form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        // Saved before the pixel checks, so a failing layout leaves its picture too.
        if (const QByteArray dir = qgetenv("TINTWICK_SHOTS"); !dir.isEmpty()) {
            shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/layout%1.png").arg(layout));
        }
        const QRect inside(QPoint(0, 0), client);

        for (const auto& place : table.controls) {
            const QRect r = Pixels(place);
            switch (place.control) {
                case tintwick::Control::swatch: {
                    // The swatch colour fills the rectangle inside its one-pixel border.
                    for (int y = r.top() + 1; y < r.bottom(); ++y) {
                        // QRect::right() is the last column inside, left + width - 1. For a swatch
                        // 57 pixels wide it is 56, and the loop covers columns 1 to 55, leaving
                        // out the border on both sides.
                        for (int x = r.left() + 1; x < r.right(); ++x) {
                            QCOMPARE(shot.pixel(x, y), kSwatch);
                        }
                    }
                    QVERIFY(shot.pixel(r.left(), r.center().y()) != kSwatch);
                    QVERIFY(shot.pixel(r.right(), r.center().y()) != kSwatch);
                    // One column past the border, so the colour must not spill out of the
                    // rectangle.
                    QVERIFY(shot.pixel(r.right() + 1, r.center().y()) != kSwatch);
                    break;
                }
                case tintwick::Control::separatorLine: {
                    auto* line =
                        form.findChild<tintwick::SeparatorLine*>(QStringLiteral("separatorLine"));
                    // Taken from the line's own palette, so the check holds under any colour
                    // scheme.
                    const QRgb shadow =
                        line->palette().color(QPalette::Active, QPalette::Dark).rgb();
                    const QRgb light =
                        line->palette().color(QPalette::Active, QPalette::Light).rgb();
                    // Parts of the line can lie outside the client area, where the picture has no
                    // pixels: row -1 in layout 3, the last columns in layout 1.
                    const QRect visible = r.intersected(inside);
                    QVERIFY(!visible.isEmpty());
                    const bool vertical = layout != 1;
                    QCOMPARE(vertical ? r.width() : r.height(), 2);
                    for (int y = visible.top(); y <= visible.bottom(); ++y) {
                        for (int x = visible.left(); x <= visible.right(); ++x) {
                            // Measured from the unclipped rectangle. In layout 1 row 56 must be
                            // dark and row 57 light; the vertical lines are dark on the left.
                            const bool first = vertical ? x == r.left() : y == r.top();
                            QCOMPARE(QColor(shot.pixel(x, y)), QColor(first ? shadow : light));
                        }
                    }
                    break;
                }
                case tintwick::Control::componentBox0:
                case tintwick::Control::componentBox1:
                case tintwick::Control::componentBox2:
                case tintwick::Control::hexBox: {
                    // Just inside the frame's lower right corner: the box's base colour.
                    const QRgb base = form.palette().color(QPalette::Base).rgb();
                    // For a box at (120, 8) sized 33 x 19, the corner is (152, 26) and the pixel
                    // read is (150, 24).
                    QCOMPARE(QColor(shot.pixel(r.right() - 2, r.bottom() - 2)), QColor(base));
                    QVERIFY(QColor(shot.pixel(r.right() + 1, r.bottom() + 1)) != QColor(base) ||
                            !inside.contains(r.bottomRight() + QPoint(1, 1)));
                    break;
                }
                // Labels, buttons and radio buttons are drawn by font and style, so no fixed
                // pixels are expected of them.
                default:
                    break;
            }
        }
    }
};

QTEST_MAIN(LayoutScreenshotTest)
#include "LayoutScreenshotTest.moc"
