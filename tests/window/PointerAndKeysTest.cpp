#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "WidgetChild.h"
#include "window/MainWindow.h"
#include "window/MessageBox.h"

using tintwick::MessageBox;
using tintwick::qt::MainWindow;

// The editor as a person drives it: focus that comes with the pointer,
// editing in the middle of a text, pastes, buttons and the menus from the
// keyboard. Offscreen, and again under an X server (pointer_and_keys_x11),
// where the keys, buttons and clipboard come from the X server itself.
class PointerAndKeysTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<MainWindow> form;
    QList<MessageBox::Shown> shown;

    template <class T = QWidget>
    T* child(const QString& name) {
        return tintwick::test::Child<T>(form.get(), name);
    }
    QLineEdit* box(int i) { return child<QLineEdit>(QStringLiteral("componentBox%1").arg(i)); }
    QLineEdit* hex() { return child<QLineEdit>(QStringLiteral("hexBox")); }
    QMenu* menu() { return child<QMenu>(QStringLiteral("optionsMenu")); }
    QString components() { return box(0)->text() + "," + box(1)->text() + "," + box(2)->text(); }
    bool rgbMode() { return child<QRadioButton>(QStringLiteral("rgbOption"))->isChecked(); }
    static QPoint inside(QLineEdit* edit) { return edit->rect().center(); }
    // The pointer at the end of the box's text: a caret placed by the press
    // would stand after the last character.
    static QPoint atEnd(QLineEdit* edit) { return {edit->width() - 4, edit->height() / 2}; }

    // Through the X server, where there is one: xdotool's keys and buttons,
    // xclip's clipboard and selection, as another program holds them.
    static bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
    static bool run(const QString& program, const QStringList& arguments,
                    const QByteArray& input = {}) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted(5000)) {
            return false;
        }
        process.write(input);
        process.closeWriteChannel();
        return process.waitForFinished(10000) && process.exitCode() == 0;
    }
    static bool xKeys(const QString& keys) {
        return run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    }
    static QList<QMenu*> openMenus() {
        QList<QMenu*> open;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) {
                open << menu;
            }
        }
        return open;
    }
    // Into the hex box with the X server's pointer, which selects its text.
    void xClickIntoHex() {
        const QPoint at = hex()->mapToGlobal(atEnd(hex()));
        QVERIFY(run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(hex()->hasFocus());
        QTRY_COMPARE(hex()->selectedText(), QStringLiteral("FFFFFF"));
    }

    static void boxes() {
        QTest::addColumn<QString>("name");
        QTest::newRow("red") << "componentBox0";
        QTest::newRow("green") << "componentBox1";
        QTest::newRow("blue") << "componentBox2";
        QTest::newRow("hex") << "hexBox";
    }

  private slots:
    void init() {
        shown.clear();
        MessageBox::setHandler([this](const MessageBox::Shown& s) { shown.append(s); });
        form = std::make_unique<MainWindow>();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // The focus starts on the first stop, away from every box.
        QVERIFY(child<QRadioButton>(QStringLiteral("rgbOption"))->hasFocus());
    }
    void cleanup() {
        form.reset();
        MessageBox::setHandler({});
    }

    void aClickIntoABoxSelectsItsWholeText_data() { boxes(); }
    void aClickIntoABoxSelectsItsWholeText() {
        QFETCH(QString, name);
        auto* edit = child<QLineEdit>(name);
        QTest::mouseClick(edit, Qt::LeftButton, {}, atEnd(edit));
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), edit->text());
        QCOMPARE(edit->selectionStart(), 0);
        QCOMPARE(rgbMode(), name != "hexBox");
    }

    void typingAfterAClickReplacesTheText() {
        // A full component box takes the typed digit instead of refusing it.
        QTest::mouseClick(box(1), Qt::LeftButton, {}, atEnd(box(1)));
        QTest::keyClick(box(1), Qt::Key_3);
        QCOMPARE(components(), QStringLiteral("255,3,255"));
        QCOMPARE(hex()->text(), QStringLiteral("FF03FF"));

        // The hex box follows each digit from a cleared text.
        QTest::mouseClick(hex(), Qt::LeftButton, {}, atEnd(hex()));
        QVERIFY(!rgbMode());
        const char* const expected[] = {"15,0,0", "255,0,0", "255,8,0"};
        for (int i = 0; i < 3; ++i) {
            QTest::keyClicks(hex(), QString(QStringLiteral("FF8")[i]));
            QCOMPARE(components(), QString::fromLatin1(expected[i]));
        }
        QCOMPARE(hex()->text(), QStringLiteral("FF8"));
        // Clicking back into a component box pads the hex box first.
        QTest::mouseClick(box(2), Qt::LeftButton, {}, atEnd(box(2)));
        QCOMPARE(hex()->text(), QStringLiteral("FF8000"));
        QCOMPARE(components(), QStringLiteral("255,128,0"));
        QCOMPARE(box(2)->selectedText(), QStringLiteral("0"));
        QVERIFY(rgbMode());
    }

    void aDragSelectsWhatItCovers() {
        QLineEdit* edit = hex();
        const QPoint from(3, edit->height() / 2);
        QTest::mousePress(edit, Qt::LeftButton, {}, from);
        QCOMPARE(edit->selectedText(), QStringLiteral("FFFFFF"));  // already on the press
        QVERIFY(!rgbMode());
        // Halfway across the text: the drag's own stretch, from the start.
        const int half = edit->fontMetrics().horizontalAdvance(QStringLiteral("FFF"));
        QTest::mouseMove(edit, QPoint(from.x() + half, from.y()));
        QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(from.x() + half, from.y()));
        QVERIFY2(edit->selectedText().size() > 0 && edit->selectedText().size() < 6,
                 qPrintable(edit->selectedText()));
        QCOMPARE(edit->selectionStart(), 0);
    }

    void aDoubleClickSelectsAsUsual() {
        QTest::mouseDClick(box(0), Qt::LeftButton, {}, inside(box(0)));
        QCOMPARE(box(0)->selectedText(), QStringLiteral("255"));
        QTest::keyClick(box(0), Qt::Key_7);
        QCOMPARE(box(0)->text(), QStringLiteral("7"));
    }

    void aClickIntoTheFocusedBoxOnlyMovesTheCaret() {
        QTest::mouseClick(box(0), Qt::LeftButton, {}, atEnd(box(0)));
        QVERIFY(box(0)->hasSelectedText());
        QTest::mouseClick(box(0), Qt::LeftButton, {}, QPoint(box(0)->width() - 4, 5));
        QVERIFY(!box(0)->hasSelectedText());
        QCOMPARE(box(0)->cursorPosition(), 3);
    }

    void editingInsideABoxKeepsTheCaret() {
        // Green 150: Home, Right, Delete gives 10; a 2 typed there gives 120.
        QTest::mouseClick(box(1), Qt::LeftButton, {}, atEnd(box(1)));
        QTest::keyClicks(box(1), QStringLiteral("150"));
        QTest::keyClick(box(1), Qt::Key_Home);
        QTest::keyClick(box(1), Qt::Key_Right);
        QTest::keyClick(box(1), Qt::Key_Delete);
        QCOMPARE(box(1)->text(), QStringLiteral("10"));
        QTest::keyClick(box(1), Qt::Key_2);
        QCOMPARE(box(1)->text(), QStringLiteral("120"));

        // The hex box: AABBCC, two digits deleted after the second one, 11 typed there.
        QTest::mouseClick(hex(), Qt::LeftButton, {}, atEnd(hex()));
        QTest::keyClicks(hex(), QStringLiteral("AABBCC"));
        QTest::keyClick(hex(), Qt::Key_Home);
        QTest::keyClick(hex(), Qt::Key_Right);
        QTest::keyClick(hex(), Qt::Key_Right);
        QTest::keyClick(hex(), Qt::Key_Delete);
        QTest::keyClick(hex(), Qt::Key_Delete);
        QTest::keyClicks(hex(), QStringLiteral("11"));
        QCOMPARE(hex()->text(), QStringLiteral("AA11CC"));
        QCOMPARE(components(), QStringLiteral("170,17,204"));

        // A "#" typed in front is removed and the caret stays in front of the digits.
        QTest::keyClick(hex(), Qt::Key_Home);
        QTest::keyClick(hex(), Qt::Key_NumberSign);
        QCOMPARE(hex()->text(), QStringLiteral("AA11CC"));
        QCOMPARE(hex()->cursorPosition(), 0);
        // A clamp leaves the caret after the clamped text.
        QTest::mouseClick(box(0), Qt::LeftButton, {}, atEnd(box(0)));
        QTest::keyClicks(box(0), QStringLiteral("300"));
        QCOMPARE(box(0)->text(), QStringLiteral("255"));
        QCOMPARE(box(0)->cursorPosition(), 3);
        QVERIFY(shown.isEmpty());
    }

    void theBoxesTakeNoDrops() {
        // A dropped text would reach a component box in hex mode unclamped.
        for (QLineEdit* edit : {box(0), box(1), box(2), hex()}) {
            QVERIFY(!edit->acceptDrops());
        }
    }

    void menuItemsActOnTheLeftButtonOnly() {
        QWidget* swatch = child(QStringLiteral("swatch"));
        QTest::mouseClick(swatch, Qt::RightButton, {}, QPoint(10, 10));
        QVERIFY(menu()->isVisible());
        QAction* wide = child<QAction>(QStringLiteral("layoutItem2"));
        const QPoint at = menu()->actionGeometry(wide).center();
        QTest::mouseMove(menu(), at);
        QTest::mouseClick(menu(), Qt::RightButton, {}, at);
        QTest::mouseClick(menu(), Qt::MiddleButton, {}, at);
        QVERIFY(!wide->isChecked());
        QVERIFY(menu()->isVisible());
        QTest::mouseClick(menu(), Qt::LeftButton, {}, at);
        QVERIFY(wide->isChecked());
        QVERIFY(!menu()->isVisible());
    }

    // Shift+F10 opens the options from anywhere, the Menu key wherever the
    // focus is not in a box.
    void theMenuOpensFromTheKeyboard_data() {
        QTest::addColumn<bool>("inABox");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("shift+F10 in a box")
            << true << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("menu key on the RGB button")
            << false << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    }
    void theMenuOpensFromTheKeyboard() {
        QFETCH(bool, inABox);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        if (inABox) {
            QTest::mouseClick(box(0), Qt::LeftButton, {}, atEnd(box(0)));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QVERIFY(menu()->isVisible());
        QCOMPARE(box(0)->text(), QStringLiteral("255"));
        // Chosen from the keyboard as well.
        QTest::keyClick(menu(), Qt::Key_Down);
        QTest::keyClick(menu(), Qt::Key_Return);
        QVERIFY(!menu()->isVisible());
        QVERIFY(!child<QAction>(QStringLiteral("onTopItem"))->isChecked());
    }

    // In a box the Menu key is the box's own right click: its Cut, Copy and
    // Paste, at the caret.
    void theMenuKeyInABoxOpensTheBoxsOwnMenu_data() { boxes(); }
    void theMenuKeyInABoxOpensTheBoxsOwnMenu() {
        QFETCH(QString, name);
        auto* edit = child<QLineEdit>(name);
        QTest::mouseClick(edit, Qt::LeftButton, {}, atEnd(edit));
        QTest::keyClick(edit, Qt::Key_Menu);
        auto* own = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(own);
        QVERIFY(own != menu());
        QVERIFY(!menu()->isVisible());
        QVERIFY(own->findChild<QAction*>(QStringLiteral("edit-paste")));
        // At the caret, inside the box.
        QVERIFY(QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(own->pos()));
        QTest::keyClick(own, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), edit->text());
    }

    // A line copied from a terminal ends in a line break: one is left out of
    // every paste into the box; what remains meets the box's own checks.
    void aPasteLeavesOutOneLineBreakAtTheEnd_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("hexText");
        QTest::addColumn<int>("messages");
        for (const char* how : {"ctrl+v", "shift+insert", "menu"}) {
            const auto row = [how](const char* what) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(how, what)));
            };
            *row("line feed") << how << "FF8000\n"
                              << "FF8000" << 0;
            *row("carriage return and line feed") << how << "FF8000\r\n"
                                                  << "FF8000" << 0;
            *row("carriage return") << how << "#00FF00\r"
                                    << "00FF00" << 0;
            *row("a line break alone") << how << "\n"
                                       << "" << 0;
            *row("two line breaks") << how << "FF8000\n\n"
                                    << "FFFFFF" << 1;
            *row("a blank") << how << "FF8000 "
                            << "FFFFFF" << 1;
        }
    }
    void aPasteLeavesOutOneLineBreakAtTheEnd() {
        QFETCH(QString, how);
        QFETCH(QString, clipboard);
        QFETCH(QString, hexText);
        QFETCH(int, messages);
        QApplication::clipboard()->setText(clipboard);
        QTest::mouseClick(hex(), Qt::LeftButton, {}, atEnd(hex()));
        QCOMPARE(hex()->selectedText(), QStringLiteral("FFFFFF"));
        if (how == "ctrl+v") {
            QTest::keyClick(hex(), Qt::Key_V, Qt::ControlModifier);
        } else if (how == "shift+insert") {
            QTest::keyClick(hex(), Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            QTest::keyClick(hex(), Qt::Key_Menu);
            auto* own = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(own);
            auto* paste = own->findChild<QAction*>(QStringLiteral("edit-paste"));
            QVERIFY(paste && paste->isEnabled());
            QTest::mouseClick(own, Qt::LeftButton, {}, own->actionGeometry(paste).center());
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
        QCOMPARE(shown.size(), messages);
        QCOMPARE(hex()->text(), hexText);
        if (messages == 0 && !hexText.isEmpty()) {
            const QColor pasted(QStringLiteral("#") + hexText);
            QCOMPARE(components(), QStringLiteral("%1,%2,%3")
                                       .arg(pasted.red())
                                       .arg(pasted.green())
                                       .arg(pasted.blue()));
        }
    }

    void aPasteIntoAComponentBoxToo() {
        QApplication::clipboard()->setText(QStringLiteral("7\r\n"));
        QTest::mouseClick(box(2), Qt::LeftButton, {}, atEnd(box(2)));
        QTest::keyClick(box(2), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(components(), QStringLiteral("255,255,7"));
        QCOMPARE(hex()->text(), QStringLiteral("FFFF07"));
    }

    // The X platform turns the Menu key into a context menu event of its own,
    // ahead of the key: still the one menu, the box's.
    void theMenuKeyFromTheXServerOpensTheBoxsMenuAlone() {
        if (!onX11()) {
            QSKIP("needs an X server");
        }
        xClickIntoHex();
        QVERIFY(xKeys(QStringLiteral("Menu")));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::qWait(300);  // long enough for a second menu or the options to follow
        const QList<QMenu*> open = openMenus();
        QCOMPARE(open.size(), 1);
        QVERIFY(open[0] != menu());
        QVERIFY(open[0]->findChild<QAction*>(QStringLiteral("edit-paste")));
        QVERIFY(xKeys(QStringLiteral("Escape")));
        QTRY_VERIFY(openMenus().isEmpty());
        QVERIFY(xKeys(QStringLiteral("shift+F10")));
        QTRY_VERIFY(menu()->isVisible());
        QCOMPARE(openMenus(), QList<QMenu*>{menu()});
        QVERIFY(xKeys(QStringLiteral("Escape")));
        QTRY_VERIFY(!menu()->isVisible());
        QCOMPARE(hex()->text(), QStringLiteral("FFFFFF"));
    }

    void aLineCopiedInATerminalPastesAsItsText_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("how");
        QTest::newRow("ctrl+v") << "clipboard"
                                << "ctrl+v";
        QTest::newRow("shift+insert") << "clipboard"
                                      << "shift+Insert";
        QTest::newRow("middle button") << "primary"
                                       << "middle";
        QTest::newRow("ctrl+shift+insert") << "primary"
                                           << "ctrl+shift+Insert";
    }
    void aLineCopiedInATerminalPastesAsItsText() {
        if (!onX11()) {
            QSKIP("needs an X server");
        }
        QFETCH(QString, selection);
        QFETCH(QString, how);
        xClickIntoHex();
        // xclip holds the text until another program takes the selection.
        QVERIFY(run(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), selection, QStringLiteral("-i")}, "00ff80\n"));
        const QClipboard::Mode mode =
            selection == "primary" ? QClipboard::Selection : QClipboard::Clipboard;
        QTRY_COMPARE(QApplication::clipboard()->text(mode), QStringLiteral("00ff80\n"));
        if (how == "middle") {
            // The middle button pastes where it is pressed: into an empty box.
            QVERIFY(xKeys(QStringLiteral("Delete")));
            QTRY_VERIFY(hex()->text().isEmpty());
            QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("2")}));
        } else {
            QVERIFY(xKeys(how));
        }
        QTRY_COMPARE(hex()->text(), QStringLiteral("00ff80"));
        QVERIFY(shown.isEmpty());
        QCOMPARE(components(), QStringLiteral("0,255,128"));
    }

    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("return") << Qt::Key_Return << Qt::KeyboardModifiers();
        QTest::newRow("keypad enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("space") << Qt::Key_Space << Qt::KeyboardModifiers();
    }
    void enterPressesTheFocusedButton() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        auto* button = child<QPushButton>(QStringLiteral("getFillButton"));
        QSignalSpy clicks(button, &QPushButton::clicked);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, key, modifiers);
        QCOMPARE(clicks.count(), 1);
        // No drawing application here: the press reports it once.
        QCOMPARE(shown.size(), 1);
    }

    void theSwatchDescribesItsColor() {
        auto* swatch = child<QLabel>(QStringLiteral("swatch"));
        QCOMPARE(swatch->accessibleDescription(),
                 QStringLiteral("#FFFFFF. The right mouse button opens the options."));
        QTest::mouseClick(hex(), Qt::LeftButton, {}, atEnd(hex()));
        QTest::keyClicks(hex(), QStringLiteral("0a8"));
        QVERIFY(swatch->accessibleDescription().startsWith(QStringLiteral("#0A0800.")));
    }
};

QTEST_MAIN(PointerAndKeysTest)
#include "PointerAndKeysTest.moc"
