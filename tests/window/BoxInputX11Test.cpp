/*
 * Sends real keys, clicks and pastes to the hex box and checks the menus and text that result.
 * Before each test, init shows a new window and clicks the hex box, leaving its text selected so
 * that a paste replaces it; cleanup removes the window and the message handler. The effects of
 * outside programs arrive later through the event loop, so the tests poll for them with the QTRY
 * macros.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QtTest>
#include <memory>

#include "WidgetChild.h"
#include "window/MainWindow.h"
#include "window/MessageBox.h"

using tintwick::MainWindow;
using tintwick::MessageBox;

// The Menu key and pastes into the boxes as the X server delivers them: keys
// and buttons from xdotool, the clipboard and the selection held by another
// program (xclip), as after copying a line in a terminal. The X platform
// turns the Menu key into a context menu event of its own before the key.
class BoxInputX11Test : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<MainWindow> form;
    // Filled by the handler set in init; the paste test expects it to stay empty.
    QList<MessageBox::Shown> shown;

    QLineEdit* hex() { return tintwick::test::Child<QLineEdit>(form.get(), "hexBox"); }
    QMenu* options() { return tintwick::test::Child<QMenu>(form.get(), "optionsMenu"); }

    // Returns true only if the program starts, ends within ten seconds and exits with 0. The waits
    // block without running this program's event loop, so the effect of a key can be looked for
    // only after the return.
    static bool Run(const QString& program, const QStringList& arguments,
                    const QByteArray& input = {}) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted(5000)) {
            return false;
        }
        process.write(input);
        // Ends the program's standard input. Without it xclip would keep reading and the wait
        // below would time out.
        process.closeWriteChannel();
        return process.waitForFinished(10000) && process.exitCode() == 0;
    }
    static bool Keys(const QString& keys) {
        return Run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    }
    static QList<QMenu*> OpenMenus() {
        QList<QMenu*> open;
        // Goes through all top-level widgets because activePopupWidget names just one popup, and
        // the tests must notice a second. Menus that exist but are hidden do not count.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) {
                open << menu;
            }
        }
        return open;
    }

  private slots:
    void initTestCase() {
        // A skip here passes over all the tests of the class, whereas missing tools on an X server
        // make the run fail.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            QSKIP("needs an X server");
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) {
            QFAIL("xdotool and xclip are needed (scripts/deps installs them)");
        }
    }
    void init() {
        shown.clear();
        MessageBox::setHandler([this](const MessageBox::Shown& s) { shown.append(s); });
        form = std::make_unique<MainWindow>();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Into the hex box with the pointer, which selects its text.
        const QPoint at = hex()->mapToGlobal(QPoint(hex()->width() - 4, hex()->height() / 2));
        // xdotool works in screen coordinates, hence the mapping to global. The point is four
        // pixels inside the right edge, at half height.
        QVERIFY(Run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(hex()->hasFocus());
        // The tests rely on this selection: Delete empties the box and a paste replaces the whole
        // text.
        QTRY_COMPARE(hex()->selectedText(), QStringLiteral("FFFFFF"));
    }
    void cleanup() {
        form.reset();
        MessageBox::setHandler({});
    }

    void theMenuKeyOpensTheBoxsOwnMenuAlone() {
        QVERIFY(Keys(QStringLiteral("Menu")));
        QTRY_VERIFY(QApplication::activePopupWidget());
        // Long enough for a second menu or the options to follow.
        QTest::qWait(300);
        const QList<QMenu*> open = OpenMenus();
        QCOMPARE(open.size(), 1);
        QVERIFY(open[0] != options());
        // Qt gives this object name to the paste action of a line edit's standard menu, so finding
        // it shows whose menu is open.
        QVERIFY(open[0]->findChild<QAction*>(QStringLiteral("edit-paste")));
        QVERIFY(Keys(QStringLiteral("Escape")));
        QTRY_VERIFY(OpenMenus().isEmpty());
        // Shift+F10 takes the other path: it opens the options menu, again alone.
        QVERIFY(Keys(QStringLiteral("shift+F10")));
        QTRY_VERIFY(options()->isVisible());
        QCOMPARE(OpenMenus(), QList<QMenu*>{options()});
        QVERIFY(Keys(QStringLiteral("Escape")));
        QTRY_VERIFY(!options()->isVisible());
        QCOMPARE(hex()->text(), QStringLiteral("FFFFFF"));
    }

    // X keeps two separate texts: Ctrl+V and Shift+Insert take the clipboard, the middle button
    // and Ctrl+Shift+Insert the primary selection.
    void aLineFromATerminalPastesAsItsText_data() {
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
    void aLineFromATerminalPastesAsItsText() {
        QFETCH(QString, selection);
        QFETCH(QString, how);
        // xclip holds the text until someone else takes the selection.
        QVERIFY(Run(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), selection, QStringLiteral("-i")}, "00ff80\n"));
        const QClipboard::Mode mode =
            selection == "primary" ? QClipboard::Selection : QClipboard::Clipboard;
        // Waits until this program sees the new owner's text, newline included; a paste sent
        // sooner could take the old contents.
        QTRY_COMPARE(QApplication::clipboard()->text(mode), QStringLiteral("00ff80\n"));
        if (how == "middle") {
            // The middle button pastes where it is pressed: into an empty box.
            QVERIFY(Keys(QStringLiteral("Delete")));
            QTRY_VERIFY(hex()->text().isEmpty());
            QVERIFY(Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("2")}));
        } else {
            QVERIFY(Keys(how));
        }
        // The newline is gone and the letters keep their case. Hex 80 is 128, so the green box
        // shows that the paste also reached the components.
        QTRY_COMPARE(hex()->text(), QStringLiteral("00ff80"));
        QCOMPARE(shown.size(), 0);
        QCOMPARE(tintwick::test::Child<QLineEdit>(form.get(), "componentBox2")->text(),
                 QStringLiteral("128"));
    }
};

QTEST_MAIN(BoxInputX11Test)
#include "BoxInputX11Test.moc"
