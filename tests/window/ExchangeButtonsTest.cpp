/*
 * Tests how colours travel between the editor and a selection of two shapes. Before each test,
 * init builds a new host with a document, attaches the factory to it and then shows a window using
 * that factory; cleanup drops the window before the host. The helpers type and click through
 * widget events and fold the editor's views into one string, so a test can compare the editor
 * before and after a click. Messages are collected in a list, where their number matters as much
 * as their text.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"
#include "window/MainWindow.h"
#include "window/MessageBox.h"

using namespace tintwick;
using tintwick::qt::MainWindow;

// The four Get and Set buttons on the real window, against the in-process
// drawing host: what each click does to the boxes and to the host, and how a
// failed exchange reaches the user.
class ExchangeButtonsTest : public QObject {
    Q_OBJECT

  private:
    std::shared_ptr<DrawingHost> host;
    // One factory serves all tests; init attaches it to the new host each time.
    StandInClassFactory factory;
    std::unique_ptr<MainWindow> form;
    QList<MessageBox::Shown> shown;
    ShapeId first = 0;
    ShapeId second = 0;

    // Never returns null: qFatal ends the program on a wrong name, so callers dereference the
    // result directly.
    template <class T>
    T* child(const QString& name) {
        T* widget = form->findChild<T*>(name);
        if (widget == nullptr)
            qFatal("no child %s", qPrintable(name));
        return widget;
    }
    QLineEdit* box(int i) { return child<QLineEdit>(QStringLiteral("componentBox%1").arg(i)); }
    // Joins the three components, the hex box and the swatch, as in "255,128,0 FF8000 #ff8000".
    // QColor::name writes lowercase, hence the two spellings.
    QString views() {
        return box(0)->text() + "," + box(1)->text() + "," + box(2)->text() + " " +
               child<QLineEdit>("hexBox")->text() + " " +
               child<QLabel>("swatch")->palette().color(QPalette::Window).name();
    }
    void click(const char* button) {
        auto* b = child<QPushButton>(QLatin1String(button));
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // Uses key events because setText would not count as editing by the user. The old text is
    // selected and deleted first, so the new text replaces it.
    void type(int index, const QString& text) {
        QLineEdit* edit = box(index);
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Needs an open document; it must not be called after a test has closed it.
    DrawingDocument& document() { return *host->currentDocument(); }

  private slots:
    void init() {
        // The same test object serves every test and data row, so messages of the previous one
        // have to go.
        shown.clear();
        MessageBox::setHandler([this](const MessageBox::Shown& s) { shown.append(s); });
        host = std::make_shared<DrawingHost>();
        DrawingDocument& doc = host->newDocument(u"Test");
        Shape a;
        a.fill.color = RgbColor(255, 128, 0);
        a.outline.color = RgbColor(0, 0, 255);
        first = doc.addShape(a);
        Shape b;
        // A CMYK fill beside the first shape's RGB one lets the set test see whether a write keeps
        // each shape's own model.
        b.fill.color = *ConvertFromRgb(Rgb{0, 255, 0}, kModelCmyk);
        b.outline.kind = kOutlineNone;
        second = doc.addShape(b);
        const ShapeId both[] = {first, second};
        doc.setSelection(both);
        factory.attach(host);
        form = std::make_unique<MainWindow>();
        form->setClassFactory(factory);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() {
        form.reset();
        host.reset();
        MessageBox::setHandler({});
    }

    // Each button runs in both modes with the same expected string, since the mode must not change
    // what is read.
    void getButtonsReadTheSelectionIntoEveryView_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("hexMode");
        QTest::addColumn<QString>("expected");
        // The stand-in host's selection shape is the first selected one.
        QTest::newRow("fill, RGB mode") << "getFillButton" << false << "255,128,0 FF8000 #ff8000";
        QTest::newRow("fill, hex mode") << "getFillButton" << true << "255,128,0 FF8000 #ff8000";
        QTest::newRow("outline, RGB mode")
            << "getOutlineButton" << false << "0,0,255 0000FF #0000ff";
        QTest::newRow("outline, hex mode")
            << "getOutlineButton" << true << "0,0,255 0000FF #0000ff";
    }
    void getButtonsReadTheSelectionIntoEveryView() {
        QFETCH(QString, button);
        QFETCH(bool, hexMode);
        QFETCH(QString, expected);
        if (hexMode)
            child<QRadioButton>("hexOption")->click();
        click(qPrintable(button));
        QCOMPARE(views(), expected);
        // Reading a colour must leave the user's choice of mode as it was.
        QCOMPARE(child<QRadioButton>("hexOption")->isChecked(), hexMode);
        QVERIFY(shown.isEmpty());
    }

    void setButtonsWriteTheBoxesIntoEverySelectedShape() {
        type(0, "10");
        type(1, "20");
        type(2, "30");
        // Taken after typing, so it holds 10,20,30; a set must not alter the editor.
        const QString before = views();
        click("setFillButton");
        QVERIFY(shown.isEmpty());
        QCOMPARE(views(), before);
        QCOMPARE(ScreenRgb(document().shape(first)->fill.color), (Rgb{10, 20, 30}));
        // Converted back into the model the shape's colour was in.
        QCOMPARE(document().shape(second)->fill.color.model, kModelCmyk);

        click("setOutlineButton");
        // This outline was RGB already, so the stored colour can be compared directly, without
        // going through ScreenRgb.
        QCOMPARE(document().shape(first)->outline.color, RgbColor(10, 20, 30));
        QCOMPARE(views(), before);
    }

    void nothingSelectedResetsTheEditorToBlack() {
        // Moves the editor away from black first, so that the reset can be seen.
        type(0, "200");
        document().clearSelection();
        // A copy, not a reference: a write to the deselected shape would otherwise change both
        // sides of the comparison.
        const Shape untouched = *document().shape(first);
        click("setFillButton");
        QCOMPARE(views(), QStringLiteral("0,0,0 000000 #000000"));
        QCOMPARE(*document().shape(first), untouched);
    }

    // Each start text names the action and ends in a colon and a space; the reason for the failure
    // follows it.
    void aFailedExchangeIsReportedOnceAndLeavesTheEditorAlone_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("start");
        QTest::newRow("get fill") << "getFillButton"
                                  << "Could not get the fill color: ";
        QTest::newRow("get outline") << "getOutlineButton"
                                     << "Could not get the outline color: ";
        QTest::newRow("set fill") << "setFillButton"
                                  << "Could not set the fill color: ";
        QTest::newRow("set outline") << "setOutlineButton"
                                     << "Could not set the outline color: ";
    }
    void aFailedExchangeIsReportedOnceAndLeavesTheEditorAlone() {
        QFETCH(QString, button);
        QFETCH(QString, start);
        // Gives the editor a value of its own, so that a reset or a read would show in views().
        type(1, "77");
        const QString before = views();

        // No drawing application at all: the product's default on a machine without one.
        MainWindow bare;
        bare.show();
        auto* b = bare.findChild<QPushButton*>(button);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        // The second window has no factory set, and its message reaches the same handler. One
        // click must give exactly one message.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral(TINTWICK_APP_TITLE));
        QCOMPARE(shown[0].icon, MessageBox::Icon::Warning);
        QVERIFY2(shown[0].text.startsWith(start + "the drawing application could not be reached."),
                 qPrintable(shown[0].text));

        // A host without an open document.
        document().clearSelection();
        // The host itself stays reachable, so this failure comes from the missing document and
        // carries another reason.
        host->closeDocument(host->currentDocument()->id());
        click(qPrintable(button));
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[1].text.startsWith(start) && shown[1].text.contains("no open document"),
                 qPrintable(shown[1].text));
        // views() reads the fixture's window, the one whose click has just failed, so its typed 77
        // must still be there.
        QCOMPARE(views(), before);
    }
};

QTEST_MAIN(ExchangeButtonsTest)
#include "ExchangeButtonsTest.moc"
