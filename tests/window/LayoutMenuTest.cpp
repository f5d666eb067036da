/*
 * Drives a real MainWindow through its layouts, options menu, on-top toggle and separator, and
 * compares the widgets with pixel rectangles written out by hand. A fresh, shown window is built
 * before every test row and destroyed after it, so no row sees the layout or text another left
 * behind. Widgets and actions are found by object name, which makes those names part of what is
 * tested. The layout tests first switch by ApplyLayout or a menu action, then hand the expected
 * number to one shared check of size, places, captions and check marks.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "controls/SeparatorLine.h"
#include "form/Layouts.h"
#include "window/MainWindow.h"

using tintwick::qt::MainWindow;

namespace {

// The layouts as the window must show them, in pixels at 96 dots per inch
// (every twips value is a multiple of 15): name, caption, left, top, width, height.
struct Place {
    // Must equal the widget's object name, since verifyLayout looks the widget up by it.
    const char* name;
    // An empty caption means that the text is not compared, as for the text boxes, whose content
    // depends on the colour.
    const char* caption;
    QRect pixels;
};
struct ExpectedLayout {
    QSize client;
    QList<Place> places;
};

// Any number other than 2 or 3 gets the default layout's table, so a caller passes the layout it
// expects to see, not the index it applied.
ExpectedLayout Expected(int layout) {
    if (layout == 2) {
        // The separator stands at columns 240 and 241, between the colour boxes on the left and
        // the two button rows on the right.
        return {{430, 59},
                {{"getFillButton", "Fill", {304, 8, 54, 19}},
                 {"getOutlineButton", "Outline", {368, 8, 54, 19}},
                 {"setFillButton", "Fill", {304, 32, 54, 19}},
                 {"setOutlineButton", "Outline", {368, 32, 54, 19}},
                 {"setRowLabel", "Set Color:", {248, 32, 57, 17}},
                 {"getRowLabel", "Get Color:", {248, 8, 57, 17}},
                 {"swatch", "", {0, 0, 57, 57}},
                 {"hexOption", "Hex", {64, 32, 65, 17}},
                 {"rgbOption", "RGB", {64, 8, 73, 17}},
                 {"componentBox0", "", {120, 8, 33, 19}},
                 {"componentBox1", "", {160, 8, 33, 19}},
                 {"componentBox2", "", {200, 8, 33, 19}},
                 {"hexBox", "", {120, 32, 49, 19}},
                 {"separatorLine", "", {240, 0, 2, 58}}}};
    }
    if (layout == 3) {
        // The separator starts one pixel above the client area: top -1 and height 34 leave rows 0
        // to 32 showing.
        return {{670, 35},
                {{"getFillButton", "Fill", {384, 8, 54, 19}},
                 {"getOutlineButton", "Outline", {448, 8, 54, 19}},
                 {"setFillButton", "Fill", {544, 8, 54, 19}},
                 {"setOutlineButton", "Outline", {608, 8, 54, 19}},
                 {"setRowLabel", "Set:", {512, 8, 33, 17}},
                 {"getRowLabel", "Get:", {352, 8, 33, 17}},
                 {"swatch", "", {0, 0, 57, 33}},
                 {"hexOption", "Hex", {240, 8, 65, 17}},
                 {"rgbOption", "RGB", {64, 8, 73, 17}},
                 {"componentBox0", "", {120, 8, 33, 19}},
                 {"componentBox1", "", {160, 8, 33, 19}},
                 {"componentBox2", "", {200, 8, 33, 19}},
                 {"hexBox", "", {288, 8, 49, 19}},
                 {"separatorLine", "", {344, -1, 2, 34}}}};
    }
    // The separator covers columns 56 to 248 while the client area ends at 245, so its last three
    // columns are cut off. It also shares column 56 with the swatch, which is 57 pixels wide.
    return {{246, 114},
            {{"getFillButton", "Fill", {120, 64, 54, 19}},
             {"getOutlineButton", "Outline", {184, 64, 54, 19}},
             {"setFillButton", "Fill", {120, 88, 54, 19}},
             {"setOutlineButton", "Outline", {184, 88, 54, 19}},
             {"setRowLabel", "Set Color:", {64, 88, 57, 17}},
             {"getRowLabel", "Get Color:", {64, 64, 57, 17}},
             {"swatch", "", {0, 0, 57, 113}},
             {"hexOption", "Hex", {64, 32, 65, 17}},
             {"rgbOption", "RGB", {64, 8, 73, 17}},
             {"componentBox0", "", {120, 8, 33, 19}},
             {"componentBox1", "", {160, 8, 33, 19}},
             {"componentBox2", "", {200, 8, 33, 19}},
             {"hexBox", "", {120, 32, 49, 19}},
             {"separatorLine", "", {56, 56, 193, 2}}}};
}

}  // namespace

class LayoutMenuTest : public QObject {
    Q_OBJECT

  private:
    // Owned by the test object and valid only between init() and cleanup().
    std::unique_ptr<MainWindow> form;

    // findChild searches the whole tree below the window and gives null for a missing name as well
    // as for a wrong type. Both abort the program, so callers use the result without a check.
    template <class T = QWidget>
    T* child(const QString& name) {
        T* object = form->findChild<T*>(name);
        if (object == nullptr) {
            qFatal("no child %s", qPrintable(name));
        }
        return object;
    }
    QMenu* menu() { return child<QMenu>(QStringLiteral("optionsMenu")); }
    // Gives the one checked layout, 0 if none is checked and -1 if several are. With items 1 and 3
    // checked, the loop stores 1 and returns -1 at 3, so comparing the result with 1, 2 or 3 also
    // proves that exactly one mark is set.
    int checkedLayout() {
        int checked = 0;
        for (int i = 1; i <= 3; ++i) {
            if (child<QAction>(QStringLiteral("layoutItem%1").arg(i))->isChecked()) {
                if (checked != 0)
                    return -1;  // more than one
                checked = i;
            }
        }
        return checked;
    }
    void verifyLayout(int layout) {
        const ExpectedLayout expected = Expected(layout);
        // size() leaves out the window frame, so this is the client area.
        QCOMPARE(form->size(), expected.client);
        for (const Place& place : expected.places) {
            QWidget* widget = child(QString::fromLatin1(place.name));
            QCOMPARE(widget->geometry(), place.pixels);
            // A widget that another one partly covers still counts as visible, as hexOption does
            // under hexBox in layout 3.
            QVERIFY(widget->isVisible());
            if (*place.caption != '\0') {
                // Stays empty for a widget that is neither label nor button, so a caption given to
                // such a widget in the table would fail.
                QString text;
                if (auto* label = qobject_cast<QLabel*>(widget))
                    text = label->text();
                if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    text = button->text();
                QCOMPARE(text, QString::fromUtf8(place.caption));
            }
        }
        QCOMPARE(checkedLayout(), layout);
    }

  private slots:
    // The window is moved before it is shown, so the layout tests compare against a position of
    // its own choosing. Waiting for exposure lets the window system finish mapping it first.
    void init() {
        form = std::make_unique<MainWindow>();
        form->move(40, 30);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    // Each row gives the indexes to apply in turn and the layout that must result. An index
    // outside 1 to 3 leads to layout 1, even from another layout: "3 then 7" must not stay at 3.
    // The rows 32767 and -32768 are the ends of the 16-bit range that ApplyLayout is called with.
    void layoutsPlaceEveryControl_data() {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<int>("layout");
        QTest::newRow("1") << QList<int>{1} << 1;
        QTest::newRow("2") << QList<int>{2} << 2;
        QTest::newRow("3") << QList<int>{3} << 3;
        QTest::newRow("0") << QList<int>{0} << 1;
        QTest::newRow("4") << QList<int>{4} << 1;
        QTest::newRow("-1") << QList<int>{-1} << 1;
        QTest::newRow("32767") << QList<int>{32767} << 1;
        QTest::newRow("-32768") << QList<int>{-32768} << 1;
        QTest::newRow("2 then 1") << QList<int>{2, 1} << 1;
        QTest::newRow("3 then 1") << QList<int>{3, 1} << 1;
        QTest::newRow("2 then 3") << QList<int>{2, 3} << 3;
        QTest::newRow("3 twice") << QList<int>{3, 3} << 3;
        QTest::newRow("3 then 7") << QList<int>{3, 7} << 1;
    }
    void layoutsPlaceEveryControl() {
        QFETCH(QList<int>, indexes);
        QFETCH(int, layout);
        auto* hex = child<QLineEdit>(QStringLiteral("hexBox"));
        hex->setFocus(Qt::TabFocusReason);  // hex mode
        hex->setText(QStringLiteral("123456"));
        const QPoint position = form->pos();
        for (int index : indexes) {
            form->ApplyLayout(static_cast<std::int16_t>(index));
        }
        verifyLayout(layout);
        // Nothing else changes: place, colour, mode, always-on-top.
        QCOMPARE(form->pos(), position);
        QCOMPARE(hex->text(), QStringLiteral("123456"));
        // The middle pair of 123456 is hex 34, which is 3 * 16 + 4 = 52.
        QCOMPARE(child<QLineEdit>(QStringLiteral("componentBox1"))->text(), QStringLiteral("52"));
        QVERIFY(child<QRadioButton>(QStringLiteral("hexOption"))->isChecked());
        QVERIFY(child<QAction>(QStringLiteral("onTopItem"))->isChecked());
        // The separator keeps its own thickness and runs the right way.
        auto* line = child<tintwick::SeparatorLine>(QStringLiteral("separatorLine"));
        // In layout 1 the line divides upper from lower controls; in 2 and 3 it divides left from
        // right.
        QCOMPARE(line->orientation(), layout == 1 ? Qt::Horizontal : Qt::Vertical);
    }

    void layoutThreeKeepsTheHexBoxInFront() {
        form->ApplyLayout(3);
        QWidget* hex = child(QStringLiteral("hexBox"));
        QWidget* option = child(QStringLiteral("hexOption"));
        // hexOption spans columns 240 to 304 and hexBox starts at 288, so they share columns 288
        // to 304.
        QVERIFY(hex->geometry().intersects(option->geometry()));
        const QPoint inHex = hex->geometry().center();
        QCOMPARE(form->childAt(inHex), hex);
    }

    void menuItemsApplyLayouts() {
        // trigger() runs the action without opening the menu. Starting with 3 makes the first step
        // a real change, as a new window shows layout 1.
        child<QAction>(QStringLiteral("layoutItem3"))->trigger();
        verifyLayout(3);
        child<QAction>(QStringLiteral("layoutItem2"))->trigger();
        verifyLayout(2);
        // Choosing the checked item again keeps exactly that one checked.
        child<QAction>(QStringLiteral("layoutItem2"))->trigger();
        verifyLayout(2);
        child<QAction>(QStringLiteral("layoutItem1"))->trigger();
        verifyLayout(1);
    }

    void rightReleaseOnTheSwatchPopsUpTheMenu_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers() << true;
        QTest::newRow("right+shift")
            << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("right+ctrl+alt")
            << Qt::RightButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
            << true;
        QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << false;
        QTest::newRow("middle") << Qt::MiddleButton << Qt::KeyboardModifiers() << false;
    }
    void rightReleaseOnTheSwatchPopsUpTheMenu() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, opens);
        QWidget* swatch = child(QStringLiteral("swatch"));
        QTest::mousePress(swatch, button, modifiers, QPoint(10, 10));
        QVERIFY(!menu()->isVisible());  // the press alone opens nothing
        // mouseRelease must return with the menu still open, so the menu has to pop up without
        // blocking; a nested exec() loop would hold the test here.
        QTest::mouseRelease(swatch, button, modifiers, QPoint(10, 10));
        QCOMPARE(menu()->isVisible(), opens);
        if (opens) {
            QCOMPARE(menu()->defaultAction(), nullptr);
            // Its left edge at the pointer.
            QCOMPARE(menu()->geometry().topLeft(), QCursor::pos());
            // An open popup would keep taking mouse and key input from what follows.
            menu()->close();
        }
    }

    void toggleOnTopFlipsTheCheckMark() {
        QAction* top = child<QAction>(QStringLiteral("onTopItem"));
        const QRect geometry = form->geometry();
        // A new window starts checked, so the three flips go off, on, off; the last calls the
        // method directly instead of going through the action.
        top->trigger();
        QVERIFY(!top->isChecked());
        top->trigger();
        QVERIFY(top->isChecked());
        form->ToggleOnTop();
        QVERIFY(!top->isChecked());
        QCOMPARE(form->geometry(), geometry);
    }

    void separatorIgnoresClicksAndTab() {
        QWidget* line = child(QStringLiteral("separatorLine"));
        QCOMPARE(line->focusPolicy(), Qt::NoFocus);
        QVERIFY(!line->isEnabled());
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        child(QStringLiteral("rgbOption"))->setFocus(Qt::TabFocusReason);
        // Twelve Tabs are more than the ten controls in the tab order, so the focus passes every
        // stop at least once.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(form.get(), Qt::Key_Tab);
            QVERIFY(form->focusWidget() != line);
        }
        // The click is sent to the form at the line's centre, (152, 56) in the default layout.
        QTest::mouseClick(form.get(), Qt::LeftButton, {}, line->geometry().center());
        QVERIFY(form->focusWidget() != line);
    }
};

QTEST_MAIN(LayoutMenuTest)
#include "LayoutMenuTest.moc"
