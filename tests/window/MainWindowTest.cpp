/*
 * Exercises the main window the way a user does, with key presses, focus moves and pastes, and
 * checks that the three decimal boxes, the hex box and the swatch stay in step. An edit in one
 * place must reach the others without echoing back, and moving the focus selects text, switches
 * the mode and pads the hex text. Messages go to a handler that records them, so most tests can
 * count them without a dialog opening. The window must be active before any focus step, because Qt
 * gives keyboard focus only to widgets of the active window.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "WidgetChild.h"
#include "window/MainWindow.h"
#include "window/MessageBox.h"

using tintwick::MessageBox;
using tintwick::qt::MainWindow;

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<MainWindow> form;
    // Every message since init(), in order. It stays empty in the test that installs its own
    // handler.
    QList<MessageBox::Shown> shown;

    template <class T>
    T* child(const QString& name) {
        return tintwick::test::Child<T>(form.get(), name);
    }
    QLineEdit* box(int i) { return child<QLineEdit>(QStringLiteral("componentBox%1").arg(i)); }
    QLineEdit* hex() { return child<QLineEdit>("hexBox"); }
    // Reads the colour the label is set to, not the painted pixels.
    QColor swatch() { return child<QLabel>("swatch")->palette().color(QPalette::Window); }
    // Joins the decimal texts in the order red, green, blue, as in "255,128,0".
    QString components() { return box(0)->text() + "," + box(1)->text() + "," + box(2)->text(); }
    // Focus moves the way the user moves it.
    void focus(QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        QVERIFY(widget->hasFocus());
    }
    // Each key is a separate event, so the window's handlers run after every character and not
    // just on the final text.
    void clearAndType(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

  private slots:
    void init() {
        shown.clear();
        // Installed before the window exists, so a message raised while it is being built would be
        // recorded as well.
        MessageBox::setHandler([this](const MessageBox::Shown& s) { shown.append(s); });
        form = std::make_unique<MainWindow>();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() {
        // The window goes first, while the handler is still in place; after that nothing may call
        // the handler, which holds a pointer to this object.
        form.reset();
        MessageBox::setHandler({});
    }

    void startsWhiteInRgbModeWithDefaults() {
        QCOMPARE(components(), QStringLiteral("255,255,255"));
        QCOMPARE(hex()->text(), QStringLiteral("FFFFFF"));
        QCOMPARE(swatch(), QColor(255, 255, 255));
        QVERIFY(child<QRadioButton>("rgbOption")->isChecked());
        QVERIFY(!child<QRadioButton>("hexOption")->isChecked());
        QVERIFY(child<QAction>("onTopItem")->isChecked());
        QVERIFY(child<QAction>("layoutItem1")->isChecked());
        QVERIFY(!child<QAction>("layoutItem2")->isChecked());
        QVERIFY(!child<QAction>("layoutItem3")->isChecked());
        QCOMPARE(child<QMenu>("optionsMenu")->title(), QStringLiteral("Options"));
        QVERIFY(!child<QMenu>("optionsMenu")->isVisible());
        QVERIFY(child<QAction>("menuSeparator")->isSeparator());
        QCOMPARE(child<QAction>("layoutItem2")->text(), QStringLiteral("Wide Layout 1"));
        QCOMPARE(child<QAction>("layoutItem3")->text(), QStringLiteral("Wide Layout 2"));
        QCOMPARE(child<QAction>("onTopItem")->text(), QStringLiteral("Always on Top"));
        QCOMPARE(child<QAction>("layoutItem1")->text(), QStringLiteral("Default Layout"));
        // None of the menu items may claim a key of its own.
        for (const char* item : {"onTopItem", "layoutItem1", "layoutItem2", "layoutItem3"}) {
            QVERIFY(child<QAction>(item)->shortcut().isEmpty());
        }
        // The mask drops the vertical alignment bits, leaving only left or right to compare.
        QCOMPARE(box(0)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(hex()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }

    void controlsSitAtTheirPlacesAt96Dpi() {
        QCOMPARE(form->twipsPerPixelX(), 15.0f);
        // Client area 3690 x 1710 twips; fixed, so it cannot be resized.
        QCOMPARE(form->size(), QSize(246, 114));
        // Equal minimum and maximum sizes are what make a Qt window fixed.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Here the caption is compared for every widget, text boxes included, so an empty one
        // demands that the widget shows no text.
        struct Expected {
            const char* name;
            const char* caption;
            QRect pixels;  // twips / 15
        };
        // The default layout, with the text boxes holding the starting white.
        const Expected expected[] = {
            {"swatch", "", {0, 0, 57, 113}},
            {"rgbOption", "RGB", {64, 8, 73, 17}},
            {"componentBox0", "255", {120, 8, 33, 19}},
            {"componentBox1", "255", {160, 8, 33, 19}},
            {"componentBox2", "255", {200, 8, 33, 19}},
            {"hexOption", "Hex", {64, 32, 65, 17}},
            {"hexBox", "FFFFFF", {120, 32, 49, 19}},
            {"getRowLabel", "Get Color:", {64, 64, 57, 17}},
            {"getFillButton", "Fill", {120, 64, 54, 19}},
            {"getOutlineButton", "Outline", {184, 64, 54, 19}},
            {"setRowLabel", "Set Color:", {64, 88, 57, 17}},
            {"setFillButton", "Fill", {120, 88, 54, 19}},
            {"setOutlineButton", "Outline", {184, 88, 54, 19}},
            {"separatorLine", "", {56, 56, 193, 2}},
        };
        for (const Expected& e : expected) {
            QWidget* widget = child<QWidget>(e.name);
            QCOMPARE(widget->geometry(), e.pixels);
            QVERIFY(widget->isVisible());
            // Stays empty for the separator, which is none of the three types below.
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                text = edit->text();
            QCOMPARE(text, QString::fromUtf8(e.caption));
        }
    }

    void stackingTabOrderAndAccessibleNames() {
        // Children are painted in creation order: the last lies in front.
        QStringList backToFront;
        for (QObject* object : form->children()) {
            // Menus are widgets and children of the window too, but they open as popups and have
            // no place in its stacking. Actions and other plain objects are left out by the first
            // test.
            if (object->isWidgetType() && !qobject_cast<QMenu*>(object)) {
                // prepend() turns the order round, so the list starts with the last child, the one
                // in front. separatorLine therefore comes first, ahead of the swatch it crosses,
                // and hexBox comes ahead of the hexOption it overlaps in the third layout.
                backToFront.prepend(object->objectName());
            }
        }
        QCOMPARE(backToFront,
                 QStringList({"separatorLine", "getOutlineButton", "getFillButton",
                              "setOutlineButton", "setFillButton", "hexBox", "componentBox2",
                              "componentBox1", "componentBox0", "hexOption", "rgbOption", "swatch",
                              "getRowLabel", "setRowLabel"}));
        const QStringList tabOrder = {
            "rgbOption", "componentBox0", "componentBox1",    "componentBox2", "hexOption",
            "hexBox",    "getFillButton", "getOutlineButton", "setFillButton", "setOutlineButton"};
        // Compares direct neighbours, so not even a widget without focus may sit between two of
        // these names in the chain. Ten names give nine pairs; the step from the last back to the
        // start is not compared.
        for (int i = 0; i + 1 < tabOrder.size(); ++i) {
            QCOMPARE(child<QWidget>(tabOrder[i].toLatin1())->nextInFocusChain()->objectName(),
                     tabOrder[i + 1]);
        }
        const QList<QPair<const char*, const char*>> names = {
            {"swatch", "Swatch"},
            {"componentBox0", "Red"},
            {"componentBox1", "Green"},
            {"componentBox2", "Blue"},
            {"hexBox", "Hexadecimal"},
            {"getFillButton", "Get fill color"},
            {"getOutlineButton", "Get outline color"},
            {"setFillButton", "Set fill color"},
            {"setOutlineButton", "Set outline color"},
            {"rgbOption", "RGB"},
            {"hexOption", "Hex"},
            {"setRowLabel", "Set Color:"},
            {"getRowLabel", "Get Color:"}};
        for (const auto& [name, accessible] : names) {
            QCOMPARE(child<QWidget>(name)->accessibleName(), QString::fromUtf8(accessible));
        }
        // These four take no focus, so neither Tab nor a click can stop at them.
        for (const char* name : {"swatch", "setRowLabel", "getRowLabel", "separatorLine"}) {
            QCOMPARE(child<QWidget>(name)->focusPolicy(), Qt::NoFocus);
        }
        const QPixmap icon = form->windowIcon().pixmap(16, 16);
        QCOMPARE(icon.size(), QSize(16, 16));
        const QImage image = icon.toImage();
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::black));  // the ring
        // Only lightness is compared, so the exact shades may change. At the outer corners the
        // upper left is the lighter one; further in, between (4, 4) and (11, 11), it is the darker
        // one.
        QVERIFY(image.pixelColor(0, 0).lightness() > image.pixelColor(15, 15).lightness());
        QVERIFY(image.pixelColor(4, 4).lightness() < image.pixelColor(11, 11).lightness());
    }

    void typingAComponentDrivesHexAndSwatch() {
        focus(box(0));
        QTest::keyClick(box(0), Qt::Key_Delete);  // the whole text was selected
        // An emptied component box does not stay empty: it shows 0, and the hex pair becomes 00.
        QCOMPARE(box(0)->text(), QStringLiteral("0"));
        QCOMPARE(hex()->text(), QStringLiteral("00FFFF"));
        box(0)->selectAll();
        QTest::keyClick(box(0), Qt::Key_3);
        QCOMPARE(box(0)->text(), QStringLiteral("3"));
        QCOMPARE(hex()->text(), QStringLiteral("03FFFF"));
        QTest::keyClick(box(0), Qt::Key_0);
        QCOMPARE(box(0)->text(), QStringLiteral("30"));
        // Decimal 30 is 1 * 16 + 14, hex 1E.
        QCOMPARE(hex()->text(), QStringLiteral("1EFFFF"));
        QCOMPARE(swatch(), QColor(30, 255, 255));

        // The spies are attached at "30", so they count only what the next key causes: the text
        // becomes "300", which is above 255 and gets clamped.
        QSignalSpy changes(box(0), &QLineEdit::textChanged);
        QSignalSpy hexChanges(hex(), &QLineEdit::textChanged);
        QTest::keyClick(box(0), Qt::Key_0);
        QCOMPARE(box(0)->text(), QStringLiteral("255"));
        QCOMPARE(hex()->text(), QStringLiteral("FFFFFF"));
        QCOMPARE(swatch(), QColor(255, 255, 255));
        QCOMPARE(changes.count(), 2);     // "300", then the clamped "255"
        QCOMPARE(hexChanges.count(), 1);  // no echo back from the hex box
        QCOMPARE(components(), QStringLiteral("255,255,255"));
        // A fourth character is refused by the box itself.
        QTest::keyClick(box(0), Qt::Key_1);
        QCOMPARE(box(0)->text(), QStringLiteral("255"));
    }

    void emptyingAndLettersFallBackToTheValue() {
        focus(box(1));
        // Focus has selected all of "255", so one Backspace removes the whole text.
        QTest::keyClick(box(1), Qt::Key_Backspace);
        QCOMPARE(box(1)->text(), QStringLiteral("0"));
        // The box holds 0 after the Delete, yet typing 12 gives "12" and not "012".
        clearAndType(box(1), QStringLiteral("12"));
        QCOMPARE(box(1)->text(), QStringLiteral("12"));
        // "12Q" is no number, so the box returns to the value it had, 12, which is 0C in hex.
        QTest::keyClick(box(1), Qt::Key_Q);
        QCOMPARE(box(1)->text(), QStringLiteral("12"));
        QCOMPARE(hex()->text(), QStringLiteral("FF0CFF"));
    }

    void arrowsStepWithAnyModifier() {
        focus(box(2));
        box(2)->setText(QStringLiteral("254"));
        // A step leaves the new number selected, so typing next would replace it.
        QTest::keyClick(box(2), Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(box(2)->text(), QStringLiteral("255"));
        QCOMPARE(box(2)->selectedText(), QStringLiteral("255"));
        QSignalSpy changes(box(2), &QLineEdit::textChanged);
        QSignalSpy hexChanges(hex(), &QLineEdit::textChanged);
        // At the upper end a further step must not even rewrite the same text, or textChanged
        // would tell listeners of a change that did not happen.
        QTest::keyClick(box(2), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(hexChanges.count(), 0);
        box(2)->setText(QStringLiteral("0"));
        // Setting the cursor drops the selection, so the selected "1" after the Up key below comes
        // from the step itself.
        box(2)->setCursorPosition(1);
        // The lower end holds too: 0 stays 0 and does not wrap to 255.
        QTest::keyClick(box(2), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(box(2)->text(), QStringLiteral("0"));
        QTest::keyClick(box(2), Qt::Key_Up);
        QCOMPARE(box(2)->text(), QStringLiteral("1"));
        QCOMPARE(box(2)->selectedText(), QStringLiteral("1"));
        QCOMPARE(hex()->text(), QStringLiteral("FFFF01"));
        // An arrow also brings back RGB mode, like moving into the box.
        child<QRadioButton>("hexOption")->setChecked(true);
        // The box kept its focus while the mode was changed from outside, so only the key press
        // can switch it back.
        QTest::keyClick(box(2), Qt::Key_Up);
        QVERIFY(child<QRadioButton>("rgbOption")->isChecked());
        QCOMPARE(box(2)->text(), QStringLiteral("2"));
    }

    void focusSelectsTheTextAndSetsTheMode() {
        focus(hex());
        QCOMPARE(hex()->selectedText(), QStringLiteral("FFFFFF"));
        QVERIFY(child<QRadioButton>("hexOption")->isChecked());
        QTest::keyClick(form.get(), Qt::Key_Backtab);  // back to the blue box
        // In the tab order hexOption stands between componentBox2 and hexBox, so either may have
        // the focus after one step back.
        QVERIFY(box(2)->hasFocus() || child<QRadioButton>("hexOption")->hasFocus());
        focus(box(0));
        QCOMPARE(box(0)->selectedText(), QStringLiteral("255"));
        QVERIFY(child<QRadioButton>("rgbOption")->isChecked());
        // An empty box gets no selection but still switches to RGB mode.
        child<QRadioButton>("hexOption")->setChecked(true);
        child<QRadioButton>("hexOption")->setFocus(Qt::TabFocusReason);
        // With signals on, clearing the box would run the handler that puts 0 back, and the box
        // would never be empty for this check.
        box(1)->blockSignals(true);
        box(1)->clear();
        box(1)->blockSignals(false);
        focus(box(1));
        QVERIFY(child<QRadioButton>("rgbOption")->isChecked());
    }

    void hexModeTypingThenLeavingPads() {
        focus(hex());
        QTest::keyClick(hex(), Qt::Key_Delete);
        QCOMPARE(hex()->text(), QString());
        QCOMPARE(components(), QStringLiteral("255,255,255"));  // emptying changes nothing
        // A single digit counts as the low digit of its pair: F is read as 0F, which is 15.
        QTest::keyClicks(hex(), QStringLiteral("F"));
        QCOMPARE(components(), QStringLiteral("15,0,0"));
        QTest::keyClicks(hex(), QStringLiteral("F"));
        QCOMPARE(components(), QStringLiteral("255,0,0"));
        // Of FF8, the first pair gives 255 and the lone 8 gives 8, not 128, while typing goes on.
        QTest::keyClicks(hex(), QStringLiteral("8"));
        QCOMPARE(components(), QStringLiteral("255,8,0"));
        QCOMPARE(swatch(), QColor(255, 8, 0));
        // Leaving the box appends zeros up to six digits, so FF8 becomes FF8000 and green jumps
        // from 8 to hex 80, 128.
        QTest::keyClick(form.get(), Qt::Key_Tab);
        QCOMPARE(hex()->text(), QStringLiteral("FF8000"));
        QCOMPARE(components(), QStringLiteral("255,128,0"));
        QCOMPARE(swatch(), QColor(255, 128, 0));

        focus(hex());
        QTest::keyClick(hex(), Qt::Key_Delete);
        // A focus change by mouse counts as leaving too, and an empty text is padded to black.
        child<QPushButton>("getFillButton")->setFocus(Qt::MouseFocusReason);
        QCOMPARE(hex()->text(), QStringLiteral("000000"));
        QCOMPARE(swatch(), QColor(0, 0, 0));
    }

    void lowercaseAndLongHexTextsStayAsTyped() {
        focus(hex());
        // Padding appends to the text as typed and does not rewrite it in capitals.
        clearAndType(hex(), QStringLiteral("ff80"));
        QCOMPARE(components(), QStringLiteral("255,128,0"));
        focus(box(0));
        QCOMPARE(hex()->text(), QStringLiteral("ff8000"));
        focus(hex());
        // Eight digits are still valid: no message appears and nothing is cut off on leaving.
        clearAndType(hex(), QStringLiteral("FFFFFFFF"));
        focus(box(0));
        QCOMPARE(hex()->text(), QStringLiteral("FFFFFFFF"));
        QCOMPARE(components(), QStringLiteral("255,255,255"));
        QVERIFY(shown.isEmpty());
    }

    void pastedHashIsRemoved() {
        focus(hex());
        QApplication::clipboard()->setText(QStringLiteral("#00FF00"));
        // Focus has selected the old text, so the paste replaces it.
        QTest::keyClick(hex(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(hex()->text(), QStringLiteral("00FF00"));
        QCOMPARE(components(), QStringLiteral("0,255,0"));
        QCOMPARE(swatch(), QColor(0, 255, 0));
    }

    // Each row's last character is the invalid one; the text before it sets the colour that must
    // survive. In "F " the F has already set red to 15, so the rebuilt text is 0F0000, not F00000.
    // In the nine-digit row the first six digits decide the colour: 12, 34 and 56 are 18, 52 and
    // 86.
    void invalidHexShowsTheMessageAndRebuilds_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("rgb");
        QTest::newRow("G after FF") << "FFG"
                                    << "FF0000"
                                    << "255,0,0";
        QTest::newRow("nine digits") << "123456789"
                                     << "12345600"
                                     << "18,52,86";
        QTest::newRow("blank") << "F "
                               << "0F0000"
                               << "15,0,0";
    }
    void invalidHexShowsTheMessageAndRebuilds() {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QString, rgb);
        focus(hex());
        clearAndType(hex(), typed);
        // Rebuilding the hex text changes the box again, but that must not bring up a second
        // message.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Tintwick"));
        QCOMPARE(shown[0].icon, MessageBox::Icon::None);
        QCOMPARE(
            shown[0].text,
            QStringLiteral("Please enter a valid Hexadecimal string.\r\nThe following characters "
                           "are valid: \r\n0 1 2 3 4 5 6 7 8 9 A B C D E F"));
        // The boxes keep the last valid colour; the hex box is rebuilt from them.
        QCOMPARE(components(), rgb);
        // The box is rebuilt with six digits, so just the first six characters of the column
        // count: "12345600" is compared as "123456".
        QString expected = after.left(6);
        QCOMPARE(hex()->text(), expected);
        QVERIFY(child<QRadioButton>("hexOption")->isChecked());
    }

    void overlongHexTextIsRefused() {
        focus(hex());
        // One character past the limit, 32768, is refused as a whole and the text goes back to the
        // current colour; 32767 characters are accepted below.
        QApplication::clipboard()->setText(QString(32768, QLatin1Char('0')));
        hex()->selectAll();
        QTest::keyClick(hex(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(hex()->text(), QStringLiteral("FFFFFF"));
        QApplication::clipboard()->setText(QString(32767, QLatin1Char('0')));
        hex()->selectAll();
        QTest::keyClick(hex(), Qt::Key_V, Qt::ControlModifier);
        // Still the one message from the first paste.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(components(), QStringLiteral("0,0,0"));
    }

    // A real modal box takes the focus from the hex box: that must not count
    // as leaving the box, or the padding would re-check and show it again.
    void realMessageBoxDoesNotReenterTheHandlers() {
        int boxes = 0;
        // Replaces the recording handler from init() with one that opens a dialog, since only a
        // real dialog takes the focus away.
        MessageBox::setHandler([&](const MessageBox::Shown& s) {
            ++boxes;
            QMessageBox box(QMessageBox::NoIcon, s.title, s.text, QMessageBox::Ok, form.get());
            // exec() blocks until the dialog closes, so the timer is started beforehand and fires
            // inside the dialog's own event loop. Tying it to the box cancels it if the box is
            // gone first.
            QTimer::singleShot(50, &box, [&box] { box.accept(); });
            box.exec();
        });
        focus(hex());
        clearAndType(hex(), QStringLiteral("FF"));
        QTest::keyClicks(hex(), QStringLiteral("G"));
        QCOMPARE(boxes, 1);
        QCOMPARE(hex()->text(), QStringLiteral("FF0000"));
        QCOMPARE(components(), QStringLiteral("255,0,0"));
        // The user must be able to go on typing where the error was.
        QCOMPARE(form->focusWidget(), hex());
        // Gives delayed focus events time to arrive, as they could raise a second dialog only
        // after the first has closed.
        QTest::qWait(100);
        QCOMPARE(boxes, 1);
    }

    void windowDeactivationRunsNoFocusHandler() {
        focus(hex());
        // One digit makes padding easy to spot, as leaving the box inside the window would turn it
        // into six.
        clearAndType(hex(), QStringLiteral("F"));
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(hex()->text(), QStringLiteral("F"));  // not padded
        // Coming back must not run the focus handlers either, so the text is checked once more.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(hex()->text(), QStringLiteral("F"));
    }
};

// Supplies the QApplication that the widgets and the clipboard need, then runs the private slots.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
