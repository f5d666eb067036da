#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "WidgetChild.h"
#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"
#include "window/MainWindow.h"
#include "window/MessageBox.h"
#include "window/SwatchPicker.h"

using namespace tintwick;
using tintwick::qt::MainWindow;

namespace {

// A screen whose every pixel has a colour made from its position, and a
// pointer that the test moves. It stands where the X server or the desktop
// portal is in the product.
class FakeScreen : public ScreenPixelReader {
  public:
    Mode mode_ = Mode::Live;
    QPoint pointer;
    QList<QPoint> moves;
    std::function<void(std::optional<Rgb>)> pending;

    static Rgb colorAt(QPoint at) { return Rgb{at.x() % 256, at.y() % 256, 77}; }

    Mode mode() const override { return mode_; }
    std::u16string unavailableReason() const override { return u"No screen here."; }
    std::optional<Rgb> colorUnderPointer() override { return colorAt(pointer); }
    void movePointerBy(int dx, int dy) override {
        moves.append({dx, dy});
        pointer += QPoint(dx, dy);
        QCursor::setPos(pointer);
    }
    void pickElsewhere(std::function<void(std::optional<Rgb>)> done) override {
        pending = std::move(done);
    }
};

}  // namespace

// The screen colour pick on the real window, driven by real mouse and key
// events on the offscreen platform, with a fake screen behind it.
class ScreenPickTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<MainWindow> form;
    FakeScreen* screen = nullptr;
    // Far from the window, so never over the swatch.
    const QPoint kFarAway{700, 500};

    template <class T>
    T* child(const QString& name) {
        return test::Child<T>(form.get(), name);
    }
    QLabel* swatch() { return child<QLabel>("swatch"); }
    QLineEdit* box(int i) { return child<QLineEdit>(QStringLiteral("componentBox%1").arg(i)); }
    QString views() {
        return box(0)->text() + "," + box(1)->text() + "," + box(2)->text() + " " +
               child<QLineEdit>("hexBox")->text() + " " + swatchColor();
    }
    QString swatchColor() { return swatch()->palette().color(QPalette::Window).name(); }
    static QString nameOf(Rgb c) { return QColor(c.red, c.green, c.blue).name(); }
    FakeScreen& useScreen(ScreenPixelReader::Mode mode = ScreenPixelReader::Mode::Live) {
        auto fake = std::make_unique<FakeScreen>();
        fake->mode_ = mode;
        screen = fake.get();
        form->findChild<SwatchPicker*>()->setReader(std::move(fake));
        return *screen;
    }
    // The pointer goes to a global position, as the real one moves: the
    // event goes to whichever widget receives it (the grabber while picking).
    void moveTo(QPoint global) {
        screen->pointer = global;
        QCursor::setPos(global);
        QTest::mouseMove(swatch(), swatch()->mapFromGlobal(global));
    }
    void pressOnSwatch(Qt::MouseButton button = Qt::LeftButton) {
        const QPoint at(20, 30);
        screen->pointer = swatch()->mapToGlobal(at);
        QTest::mousePress(swatch(), button, {}, at);
    }
    void releaseAt(QPoint global, Qt::MouseButton button = Qt::LeftButton) {
        screen->pointer = global;
        QCursor::setPos(global);
        QTest::mouseRelease(swatch(), button, {}, swatch()->mapFromGlobal(global));
    }
    void dragTo(QPoint global) {
        pressOnSwatch();
        moveTo(swatch()->mapToGlobal(QPoint(40, 40)));  // past the drag distance
        moveTo(global);
    }
    bool grabbed() {
        return QWidget::mouseGrabber() != nullptr || QWidget::keyboardGrabber() != nullptr;
    }

  private slots:
    void init() {
        MessageBox::setHandler([](const MessageBox::Shown&) {});
        form = std::make_unique<MainWindow>();
        form->move(0, 0);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        useScreen();
    }
    void cleanup() {
        form.reset();
        MessageBox::setHandler({});
    }

    // Every view gets the picked colour through the same box writes and
    // change events as a Get of that colour, in either input mode, and the
    // mode stays.
    void aDragTakesTheColourExactlyAsAGetDoes_data() {
        QTest::addColumn<bool>("hexMode");
        QTest::newRow("RGB mode") << false;
        QTest::newRow("hex mode") << true;
    }
    void aDragTakesTheColourExactlyAsAGetDoes() {
        QFETCH(bool, hexMode);
        const QPoint target(300 + 18, 52);  // gives 62, 52, 77
        const Rgb color = FakeScreen::colorAt(target);

        QStringList log;
        for (int i = 0; i < 3; ++i)
            connect(box(i), &QLineEdit::textChanged, this, [&log, i](const QString& t) {
                log << QStringLiteral("txtC%1=%2").arg(i).arg(t);
            });
        connect(child<QLineEdit>("hexBox"), &QLineEdit::textChanged, this,
                [&log](const QString& t) { log << "txtHex=" + t; });

        // The cascade of a Get Fill of a shape in that colour.
        auto host = std::make_shared<DrawingHost>();
        DrawingDocument& doc = host->newDocument(u"Test");
        Shape shape;
        shape.fill.color = RgbColor(color.red, color.green, color.blue);
        const ShapeId id = doc.addShape(shape);
        doc.setSelection(std::span<const ShapeId>(&id, 1));
        StandInClassFactory factory;
        factory.attach(host);
        form->setClassFactory(factory);
        if (hexMode)
            child<QRadioButton>("hexOption")->click();
        auto* get = child<QPushButton>("getFillButton");
        QTest::mouseClick(get, Qt::LeftButton, {}, get->rect().center());
        const QStringList getLog = log;
        const QString getViews = views();

        // Back to white, the same way, and then the pick.
        shape.fill.color = RgbColor(255, 255, 255);
        doc.setFill(id, shape.fill);
        QTest::mouseClick(get, Qt::LeftButton, {}, get->rect().center());
        QCOMPARE(views(), QStringLiteral("255,255,255 FFFFFF #ffffff"));
        log.clear();

        dragTo(target);
        QVERIFY(grabbed());
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Live: the swatch shows the colour under the pointer, the boxes wait.
        QCOMPARE(swatchColor(), nameOf(color));
        QVERIFY(log.isEmpty());
        QVERIFY(swatch()->accessibleDescription().contains(nameOf(color).toUpper()));
        const QPoint next = target + QPoint(5, 1);
        moveTo(next);
        QCOMPARE(swatchColor(), nameOf(FakeScreen::colorAt(next)));
        moveTo(target);
        releaseAt(target);

        QVERIFY(!grabbed());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(swatch()->accessibleDescription(),
                 nameOf(color).toUpper() +
                     ", picked from the screen. The right mouse button opens the options.");
        QCOMPARE(log, getLog);
        QCOMPARE(views(), getViews);
        QCOMPARE(child<QRadioButton>("hexOption")->isChecked(), hexMode);
        QTest::mouseClick(get, Qt::LeftButton, {}, get->rect().center());
        QVERIFY(!swatch()->accessibleDescription().contains("picked"));
    }

    // Nothing but a drag that ends away from the swatch takes a colour; each
    // of these leaves every view as it was and gives the pointer back.
    void clicksAndCancelsLeaveTheEditorAlone_data() {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("plain click") << "click";
        QTest::newRow("press, move less than a drag") << "short";
        QTest::newRow("Escape during the drag") << "escape";
        QTest::newRow("release over the swatch") << "over swatch";
        QTest::newRow("right button during the drag") << "right";
    }
    void clicksAndCancelsLeaveTheEditorAlone() {
        QFETCH(QString, gesture);
        QTest::keyClicks(box(1), "9");  // some colour that is not the start's
        const QString before = views();
        const QPoint pressAt = swatch()->mapToGlobal(QPoint(20, 30));
        if (gesture == "click") {
            pressOnSwatch();
            releaseAt(pressAt);
        } else if (gesture == "short") {
            pressOnSwatch();
            moveTo(pressAt + QPoint(1, 1));
            QVERIFY(!grabbed());
            releaseAt(pressAt + QPoint(1, 1));
        } else {
            dragTo(kFarAway);
            QCOMPARE(swatchColor(), nameOf(FakeScreen::colorAt(kFarAway)));
            if (gesture == "escape") {
                QTest::keyClick(swatch(), Qt::Key_Escape);
                QVERIFY(!grabbed());
                QCOMPARE(views(), before);
                releaseAt(kFarAway);  // the release that follows takes nothing either
            } else if (gesture == "over swatch") {
                const QPoint back = swatch()->mapToGlobal(QPoint(10, 10));
                moveTo(back);
                QCOMPARE(views(), before);  // shows what a release here keeps
                releaseAt(back);
            } else {
                QTest::mousePress(swatch(), Qt::RightButton, {}, swatch()->mapFromGlobal(kFarAway));
                QVERIFY(!grabbed());
                QTest::mouseRelease(swatch(), Qt::RightButton, {},
                                    swatch()->mapFromGlobal(kFarAway));
                QVERIFY(!child<QMenu>("optionsMenu")->isVisible());
                releaseAt(kFarAway);
            }
        }
        QVERIFY(!grabbed());
        QCOMPARE(views(), before);
        QVERIFY(!child<QMenu>("optionsMenu")->isVisible());
    }

    void aWindowDestroyedDuringAPickGivesThePointerBack() {
        dragTo(kFarAway);
        QVERIFY(grabbed());
        form.reset();
        QVERIFY(!grabbed());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void theRightButtonStillOpensTheOptionsMenuOnRelease() {
        pressOnSwatch(Qt::RightButton);
        QVERIFY(!child<QMenu>("optionsMenu")->isVisible());
        QTest::mouseRelease(swatch(), Qt::RightButton, {}, QPoint(20, 30));
        QVERIFY(child<QMenu>("optionsMenu")->isVisible());
        QVERIFY(!grabbed());
        child<QMenu>("optionsMenu")->hide();
        QVERIFY(swatch()->toolTip().contains("right mouse button opens the options"));
    }

    // Started by the shortcut from wherever the focus is; the arrow keys move
    // the pointer one pixel (and reach no box), Enter takes, Escape cancels.
    void theKeyboardPicksToo_data() {
        QTest::addColumn<bool>("take");
        QTest::newRow("Enter takes") << true;
        QTest::newRow("Escape cancels") << false;
    }
    void theKeyboardPicksToo() {
        QFETCH(bool, take);
        QVERIFY(SwatchPicker::shortcut().toString().contains("P"));
        QVERIFY(swatch()->toolTip().contains(
            SwatchPicker::shortcut().toString(QKeySequence::NativeText)));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        box(1)->setFocus(Qt::TabFocusReason);
        const QString before = views();
        // Over the window (beside the swatch): the offscreen platform delivers
        // motion without a button only to a window under the pointer.
        const QPoint start = form->mapToGlobal(QPoint(150, 60));
        screen->pointer = start;
        QCursor::setPos(screen->pointer);

        QTest::keyClick(box(1), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(grabbed());
        QCOMPARE(swatchColor(), nameOf(FakeScreen::colorAt(start)));
        // The mouse moves the pointer too, without a button held.
        moveTo(start + QPoint(10, 20));
        QCOMPARE(swatchColor(), nameOf(FakeScreen::colorAt(start + QPoint(10, 20))));
        moveTo(start);
        QTest::keyClick(QWidget::keyboardGrabber(), Qt::Key_Right);
        QTest::keyClick(QWidget::keyboardGrabber(), Qt::Key_Right);
        QTest::keyClick(QWidget::keyboardGrabber(), Qt::Key_Up);
        QTest::keyClick(QWidget::keyboardGrabber(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(screen->moves, (QList<QPoint>{{1, 0}, {1, 0}, {0, -1}, {-10, 0}}));
        const QPoint end = start + QPoint(-8, -1);
        QCOMPARE(swatchColor(), nameOf(FakeScreen::colorAt(end)));
        QCOMPARE(box(1)->text(), QStringLiteral("255"));  // Up stepped no box

        QTest::keyClick(QWidget::keyboardGrabber(), take ? Qt::Key_Return : Qt::Key_Escape);
        QVERIFY(!grabbed());
        const Rgb c = FakeScreen::colorAt(end);
        QCOMPARE(views(), take ? QStringLiteral("%1,%2,%3 %4 %5")
                                     .arg(c.red)
                                     .arg(c.green)
                                     .arg(c.blue)
                                     .arg(nameOf(c).mid(1).toUpper(), nameOf(c))
                               : before);
        QVERIFY(form->isRgbMode());
    }

    // A desktop that picks for the program (the portal) answers later; one
    // that gives no access leaves the drag a click and says why.
    void otherKindsOfScreenAccess() {
        FakeScreen& delegated = useScreen(ScreenPixelReader::Mode::Delegated);
        dragTo(kFarAway);
        QVERIFY(delegated.pending);
        QVERIFY(!grabbed());  // the desktop's own pointer does the picking
        releaseAt(kFarAway);
        QCOMPARE(views(), QStringLiteral("255,255,255 FFFFFF #ffffff"));
        std::exchange(delegated.pending, {})(Rgb{1, 2, 3});
        QCOMPARE(views(), QStringLiteral("1,2,3 010203 #010203"));
        dragTo(kFarAway);
        releaseAt(kFarAway);
        std::exchange(delegated.pending, {})(std::nullopt);  // the user cancelled
        QCOMPARE(views(), QStringLiteral("1,2,3 010203 #010203"));

        useScreen(ScreenPixelReader::Mode::Unavailable);
        QVERIFY(swatch()->toolTip().startsWith("No screen here."));
        dragTo(kFarAway);
        QVERIFY(!grabbed());
        releaseAt(kFarAway);
        QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(!grabbed());
        QCOMPARE(views(), QStringLiteral("1,2,3 010203 #010203"));
    }
};

QTEST_MAIN(ScreenPickTest)
#include "ScreenPickTest.moc"
