/*
 * Checks how a separator line, sized in twips, turns itself into a two-pixel etched line, and how
 * twips become pixels. Most tests build a line with fixed twips-per-pixel factors inside a
 * container, set its geometry, then compare the corrected size, the orientation, the drawn image
 * and the count of paint runs. That count is how the tests see redraws: they note it, act, and
 * require it to be the same or larger by an exact number. The remaining tests cover input passing
 * through the line, the factors taken from the screen, and the limits of the conversion.
 */
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <limits>

#include "controls/SeparatorLine.h"
#include "controls/TwipsPerPixel.h"

using tintwick::SeparatorLine;
using tintwick::TwipsPerPixel;

namespace {

// Records the mouse presses that reach it.
class PressCounter : public QWidget {
  public:
    using QWidget::QWidget;
    int presses = 0;

  protected:
    // Accepting the event ends its journey here; an ignored press would go on to the parent
    // widget.
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

// The Active group is named outright because the line is a disabled widget, and a lookup through
// its current group would give the disabled colours instead.
QColor Shadow(const SeparatorLine& line) {
    return line.palette().color(QPalette::Active, QPalette::Dark);
}

QColor Highlight(const SeparatorLine& line) {
    return line.palette().color(QPalette::Active, QPalette::Light);
}

// Every pixel of the image: the first row (horizontal) or column (vertical)
// in the shadow colour, everything else in the highlight colour.
bool IsEtched(const SeparatorLine& line) {
    // An image without pixels passes, since neither loop runs, so cascade() compares the image
    // size before it calls this.
    const QImage& image = line.image();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool onLine = line.orientation() == Qt::Horizontal ? y == 0 : x == 0;
            // rgb() gives a fully opaque value, so a pixel with the right colour but another alpha
            // fails as well.
            const QRgb expected = (onLine ? Shadow(line) : Highlight(line)).rgb();
            if (image.pixel(x, y) != expected) {
                qWarning() << "pixel" << x << y << Qt::hex << image.pixel(x, y) << "expected"
                           << expected;
                return false;
            }
        }
    }
    return true;
}

}  // namespace

class SeparatorLineTest : public QObject {
    Q_OBJECT

  private slots:
    void cascade_data();
    void cascade();
    void layoutOrderOfSetters();
    void movingDoesNotRedraw();
    void clicksAndTabNeverReachIt();
    void autoRedrawReadsFalseAndChangesNothing();
    void defaultsToScreenFactors();
    void twipsToPixels_data();
    void twipsToPixels();
};

void SeparatorLineTest::cascade_data() {
    QTest::addColumn<float>("factor");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<float>("finalWidth");
    QTest::addColumn<float>("finalHeight");
    QTest::addColumn<bool>("vertical");
    // One run for the size passed in and one more for each side that has to be corrected: at
    // factor 15, 2895x30 needs 1, 600x600 needs 2 and 10x5 needs 3.
    QTest::addColumn<int>("runs");

    QTest::newRow("15: separator 2895x30")
        << 15.f << 2895.f << 30.f << 2895.f << 30.f << false << 1;
    QTest::newRow("15: vertical 30x870") << 15.f << 30.f << 870.f << 30.f << 870.f << true << 1;
    // Equal sides count as horizontal, so the height is the side that shrinks, to 2 * 15 = 30
    // twips.
    QTest::newRow("15: square") << 15.f << 600.f << 600.f << 600.f << 30.f << false << 2;
    QTest::newRow("15: 2895x870 at once")
        << 15.f << 2895.f << 870.f << 2895.f << 30.f << false << 2;
    // Both sides are under two pixels here, so both grow to 30 and the resulting square is again
    // horizontal.
    QTest::newRow("15: tiny 10x5") << 15.f << 10.f << 5.f << 30.f << 30.f << false << 3;
    QTest::newRow("15: tiny 25x10") << 15.f << 25.f << 10.f << 30.f << 30.f << false << 3;
    // The longer side keeps its twips even when they are no whole number of pixels: 40 stays 40
    // and is shown as 40 / 15 = 2.67, rounded to 3 pixels.
    QTest::newRow("15: thin 40x5") << 15.f << 40.f << 5.f << 40.f << 30.f << false << 2;
    QTest::newRow("15: narrow 5x40") << 15.f << 5.f << 40.f << 30.f << 40.f << true << 2;

    // At factor 12 two pixels are 24 twips, so the height of 30 that needed no correction at 15 is
    // corrected here and costs a second run.
    QTest::newRow("12: separator 2895x30")
        << 12.f << 2895.f << 30.f << 2895.f << 24.f << false << 2;
    QTest::newRow("12: vertical 30x870") << 12.f << 30.f << 870.f << 24.f << 870.f << true << 2;
    QTest::newRow("12: square") << 12.f << 600.f << 600.f << 600.f << 24.f << false << 2;
    QTest::newRow("12: 2895x870 at once")
        << 12.f << 2895.f << 870.f << 2895.f << 24.f << false << 2;
    QTest::newRow("12: tiny 10x5") << 12.f << 10.f << 5.f << 24.f << 24.f << false << 3;
}

void SeparatorLineTest::cascade() {
    QFETCH(float, factor);
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(float, finalWidth);
    QFETCH(float, finalHeight);
    QFETCH(bool, vertical);
    QFETCH(int, runs);

    QWidget container;
    SeparatorLine line(TwipsPerPixel{factor, factor}, &container);
    line.setGeometryTwips(840.f, 840.f, width, height);

    QCOMPARE(line.widthTwips(), finalWidth);
    QCOMPARE(line.heightTwips(), finalHeight);
    QCOMPARE(line.orientation(), vertical ? Qt::Vertical : Qt::Horizontal);
    QCOMPARE(line.paintRuns(), runs);

    // Pixel sizes follow from the corrected twips, not from the ones passed in: 2895 / 12 = 241.25
    // gives 241 pixels, and 24 / 12 gives 2.
    const QSize pixels(static_cast<int>(std::lround(finalWidth / factor)),
                       static_cast<int>(std::lround(finalHeight / factor)));
    QCOMPARE(line.geometry(),
             QRect(QPoint(qRound(840.f / factor), qRound(840.f / factor)), pixels));
    QCOMPARE(line.image().size(), pixels);
    QVERIFY(IsEtched(line));
}

// The layouts set height, left, top and width one at a time. From the
// horizontal separator a wide layout first snaps it back to two pixels high
// and then leaves a two-pixel stub; the same layout again turns it vertical.
void SeparatorLineTest::layoutOrderOfSetters() {
    QWidget container;
    SeparatorLine line(TwipsPerPixel{15.f, 15.f}, &container);
    line.setGeometryTwips(840.f, 840.f, 2895.f, 30.f);

    const auto applyWide = [&line] {
        line.setHeightTwips(870.f);
        line.setLeftTwips(3600.f);
        line.setTopTwips(0.f);
        line.setWidthTwips(30.f);
    };
    applyWide();
    QCOMPARE(line.widthTwips(), 30.f);
    QCOMPARE(line.heightTwips(), 30.f);
    QCOMPARE(line.orientation(), Qt::Horizontal);
    // The first geometry costs one run, the height two (870, then back to 30) and the width one;
    // the left and top setters add none.
    QCOMPARE(line.paintRuns(), 1 + 2 + 1);

    // The width is already 30 this time, so 870 is the longer side when it arrives and is kept.
    applyWide();
    QCOMPARE(line.widthTwips(), 30.f);
    QCOMPARE(line.heightTwips(), 870.f);
    QCOMPARE(line.orientation(), Qt::Vertical);
    QCOMPARE(line.geometry(), QRect(240, 0, 2, 58));
    QVERIFY(IsEtched(line));

    // Setting the same values again is no change of size.
    const int runs = line.paintRuns();
    line.setGeometryTwips(3600.f, 0.f, 30.f, 870.f);
    line.setWidthTwips(30.f);
    QCOMPARE(line.paintRuns(), runs);
}

void SeparatorLineTest::movingDoesNotRedraw() {
    QWidget container;
    SeparatorLine line(TwipsPerPixel{15.f, 15.f}, &container);
    line.setGeometryTwips(840.f, 840.f, 2895.f, 30.f);
    const int runs = line.paintRuns();

    line.setLeftTwips(5160.f);
    line.setTopTwips(-15.f);
    line.setVisible(false);
    line.setVisible(true);
    QCOMPARE(line.paintRuns(), runs);
    // 5160 / 15 = 344, -15 / 15 = -1 and 2895 / 15 = 193: the moves took effect although nothing
    // was drawn, and a negative position is kept.
    QCOMPARE(line.geometry(), QRect(344, -1, 193, 2));

    // Values that are not numbers are refused rather than turned into sizes.
    line.setWidthTwips(std::numeric_limits<float>::quiet_NaN());
    // Infinity is refused in the same way as NaN, and the earlier size stays in place.
    line.setHeightTwips(std::numeric_limits<float>::infinity());
    QCOMPARE(line.widthTwips(), 2895.f);
    QCOMPARE(line.heightTwips(), 30.f);
    QCOMPARE(line.paintRuns(), runs);
}

void SeparatorLineTest::clicksAndTabNeverReachIt() {
    QWidget window;
    window.resize(300, 100);
    auto* below = new PressCounter(&window);
    below->setGeometry(0, 0, 300, 100);
    auto* first = new QLineEdit(&window);
    first->setGeometry(0, 0, 100, 20);
    // At 15 twips per pixel the line covers x 0 to 199 and y 40 to 41, between the two edits, so
    // only the press counter lies under it.
    auto* line = new SeparatorLine(TwipsPerPixel{15.f, 15.f}, &window);
    line->setGeometryTwips(0.f, 600.f, 3000.f, 30.f);
    // Qt's default tab order follows creation, so the line sits between the edits in the chain and
    // Tab would stop on it if it accepted focus.
    auto* second = new QLineEdit(&window);
    second->setGeometry(0, 60, 100, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(!line->isEnabled());
    QCOMPARE(line->focusPolicy(), Qt::NoFocus);

    first->setFocus(Qt::OtherFocusReason);
    // Focus may arrive only after the window has been activated, hence the retrying check before
    // the first key.
    QTRY_VERIFY(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Tab);
    QVERIFY(first->hasFocus());

    // A click on the line goes to whatever lies beneath it; the line itself
    // neither redraws nor takes the focus.
    const int runs = line->paintRuns();
    const QPoint onLine = line->geometry().center();
    // The click is sent to the window, not to the widget, so that Qt's own hit testing picks the
    // receiver; a click sent straight to the line would prove nothing.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, onLine);
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier, onLine);
    QCOMPARE(below->presses, 2);
    QCOMPARE(line->paintRuns(), runs);
    QVERIFY(!line->hasFocus());
    QCOMPARE(window.focusWidget(), first);
}

void SeparatorLineTest::autoRedrawReadsFalseAndChangesNothing() {
    QWidget container;
    SeparatorLine line(TwipsPerPixel{15.f, 15.f}, &container);
    QCOMPARE(line.property("AutoRedraw"), QVariant(false));

    // setProperty() returns true only for a declared property that takes the value, so this shows
    // that writing is accepted while the value read stays false.
    QVERIFY(line.setProperty("AutoRedraw", true));
    QCOMPARE(line.property("AutoRedraw"), QVariant(false));

    // Drawing stays persistent: a size change still draws into the image.
    line.setGeometryTwips(0.f, 0.f, 2895.f, 30.f);
    QCOMPARE(line.paintRuns(), 1);
    QVERIFY(IsEtched(line));
    QVERIFY(line.setProperty("AutoRedraw", false));
    // 1500 / 15 = 100 pixels, which the image must match after exactly one more run.
    line.setWidthTwips(1500.f);
    QCOMPARE(line.paintRuns(), 2);
    QCOMPARE(line.image().size(), QSize(100, 2));
}

void SeparatorLineTest::defaultsToScreenFactors() {
    QWidget container;
    SeparatorLine line(&container);
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen != nullptr);
    // An inch has 1440 twips, so 96 dpi gives a factor of 15 and 120 dpi gives 12. The expected
    // values are computed from the screen, as the test cannot know its resolution.
    const float factor = 1440.f / static_cast<float>(screen->logicalDotsPerInchY());
    QCOMPARE(line.twipsPerPixel().y, factor);
    QCOMPARE(tintwick::ScreenTwipsPerPixel(nullptr).y, factor);

    line.setGeometryTwips(0.f, 0.f, 2895.f, 870.f);
    QCOMPARE(line.heightTwips(), 2.f * factor);
    QCOMPARE(line.height(), 2);
}

void SeparatorLineTest::twipsToPixels_data() {
    QTest::addColumn<float>("twips");
    QTest::addColumn<float>("factor");
    QTest::addColumn<int>("pixels");

    QTest::newRow("exact") << 2895.f << 15.f << 193;
    QTest::newRow("rounds down") << 5.f << 15.f << 0;
    QTest::newRow("rounds up") << 10.f << 15.f << 1;
    QTest::newRow("at 120 dpi") << 2895.f << 12.f << 241;
    QTest::newRow("negative") << -15.f << 15.f << -1;
    // The last three rows pin the limits: NaN becomes 0, and values too large for a pixel count
    // stop at 16777215 in either direction instead of overflowing the int.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 15.f << 0;
    QTest::newRow("huge") << 1e30f << 15.f << 16777215;
    QTest::newRow("huge negative") << -std::numeric_limits<float>::infinity() << 15.f << -16777215;
}

void SeparatorLineTest::twipsToPixels() {
    QFETCH(float, twips);
    QFETCH(float, factor);
    QFETCH(int, pixels);
    QCOMPARE(tintwick::TwipsToPixels(twips, factor), pixels);
}

// Widgets need a QApplication, which this macro creates when Qt Widgets is in use.
QTEST_MAIN(SeparatorLineTest)
#include "SeparatorLineTest.moc"
