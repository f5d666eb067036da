#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "WidgetChild.h"
#include "window/MainWindow.h"
#include "window/MessageBox.h"

using tintwick::MainWindow;
using tintwick::MessageBox;

// The editor as a person drives it: focus that comes with the pointer,
// editing in the middle of a text, buttons and the options menu from the
// keyboard.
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

    void aClickIntoABoxSelectsItsWholeText_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("red") << "componentBox0";
        QTest::newRow("green") << "componentBox1";
        QTest::newRow("blue") << "componentBox2";
        QTest::newRow("hex") << "hexBox";
    }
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

    void theMenuOpensFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
        QTest::newRow("shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void theMenuOpensFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QTest::mouseClick(box(0), Qt::LeftButton, {}, atEnd(box(0)));
        QTest::keyClick(box(0), Qt::Key(key), modifiers);
        QVERIFY(menu()->isVisible());
        QCOMPARE(box(0)->text(), QStringLiteral("255"));
        // Chosen from the keyboard as well.
        QTest::keyClick(menu(), Qt::Key_Down);
        QTest::keyClick(menu(), Qt::Key_Return);
        QVERIFY(!menu()->isVisible());
        QVERIFY(!child<QAction>(QStringLiteral("onTopItem"))->isChecked());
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
