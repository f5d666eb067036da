/*
 * Drives a real host window with synthetic mouse and key events and checks what comes out in the
 * selection, the drawn pixels, the panel rows, the window title and the accessibility tree. init()
 * parses a three-shape scene, applies it to a new host and opens a window on that host; the
 * helpers then look up the current document and the window's child widgets afresh on each call.
 * Selections are compared straight after the input, while changed rows and titles are polled
 * because they follow through the event loop. A test may close or replace the document, since
 * cleanup() discards window and host together.
 */
#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWindow>
#include <QtTest>
#include <array>
#include <memory>

#include "FakeExchangeEditor.h"
#include "drawhost/DrawHostWindow.h"
#include "drawhost/DrawingCanvas.h"
#include "drawhost/HostChangeGatherer.h"
#include "drawhost/SceneLoader.h"
#include "exchange/ColorExchange.h"
#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"

using namespace tintwick;

namespace {

// A is covered in part by B (an ellipse, in front); C stands apart.
constexpr const char* kScene = R"({"shapes": [
  {"kind": "rectangle", "name": "A", "bounds": {"left": 10, "top": 10, "width": 100, "height": 100},
   "fill": {"kind": 1, "color": {"model": 5, "components": [255, 0, 0]}},
   "outline": {"kind": 1, "color": {"model": 5, "components": [0, 0, 0]}, "width": 2}},
  {"kind": "ellipse", "name": "B", "bounds": {"left": 60, "top": 60, "width": 100, "height": 100},
   "fill": {"kind": 2, "gradient": [{"model": 5, "components": [0, 0, 0]},
                                    {"model": 9, "components": [255]}]}},
  {"kind": "rectangle", "name": "C", "bounds": {"left": 200, "top": 10, "width": 50, "height": 50},
   "fill": {"kind": 1, "color": {"model": 2, "components": [0, 60, 100, 0]}}}
]})";

// Counts how often the view asks for a row's size.
class SizeCountingDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Mutable because sizeHint() is const and still has to count.
    mutable int sizes = 0;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ++sizes;
        return QStyledItemDelegate::sizeHint(option, index);
    }
};

// Counts the paint events a widget really gets.
class PaintCounter : public QObject {
  public:
    // A grab() sends the widget a paint event too, so the tests read this count before they take a
    // pixel with canvasPixel().
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so counting does not stop the widget from drawing.
        return false;
    }
};

}  // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each row of a data table. The members above the slots are helpers and are not run by themselves.
class DrawHostWindowTest : public QObject {
    Q_OBJECT

  private:
    // Declared before the window, so the window is the first to go even where cleanup() has not
    // run.
    std::shared_ptr<DrawingHost> host;
    std::unique_ptr<DrawHostWindow> window;
    // Taken in init() from the scene's order; 0 stands for no shape, as focusedShape() gives it
    // once the shape in the ring is removed.
    ShapeId a = 0, b = 0, c = 0;

    // Needs an open document: currentDocument() is null once the last one is closed, so a test
    // that closes documents must not call this until there is a new one.
    DrawingDocument& doc() { return *host->currentDocument(); }
    DrawingCanvas* canvas() { return window->findChild<DrawingCanvas*>("canvas"); }
    QListView* panel() { return window->findChild<QListView*>("selectionPanel"); }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(canvas(), Qt::LeftButton, modifiers, at);
    }
    // Names come in the order of selection(), which the shift-click test shows to be the shapes'
    // own order and not the order of the clicks.
    QStringList selectedNames() {
        QStringList names;
        for (ShapeId id : doc().selection())
            names << QString::fromStdU16String(doc().shape(id)->name);
        return names;
    }
    // Reads the display text, which holds three lines per row: name and kind, fill, outline.
    QStringList panelRows() {
        QStringList rows;
        for (int i = 0; i < panel()->model()->rowCount(); ++i)
            rows << panel()->model()->index(i, 0).data().toString();
        return rows;
    }
    // Renders the canvas anew, so it need not wait for a pending repaint. The point indexes image
    // pixels, which match canvas units at a device pixel ratio of 1.
    QColor canvasPixel(QPoint at) { return canvas()->grab().toImage().pixelColor(at); }
    // Gives an empty string both without a document and when no shape has the focused id, so a
    // test can compare names without null checks.
    QString focusedShapeName() {
        const DrawingDocument* d = host->currentDocument();
        const Shape* shape = d ? d->shape(canvas()->focusedShape()) : nullptr;
        return shape ? QString::fromStdU16String(shape->name) : QString();
    }
    // Sends the key to whichever widget has the focus, not to the canvas as such. The Tab tests
    // rely on this to follow the focus out of the canvas and back.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Pixels in the highlight colour along the left edge of C's focus ring.
    int ringPixels() {
        const QImage image = canvas()->grab().toImage();
        const QColor highlight = canvas()->palette().color(QPalette::Highlight);
        int count = 0;
        // C covers x 200 to 250 and y 10 to 60. The strip read here, x 186 to 195 and y 20 to 49,
        // lies left of it and clear of the ring's corners; B ends at x 160, so no other shape
        // reaches in. A ring one pixel wide would count 30.
        for (int y = 20; y < 50; ++y)
            for (int x = 186; x < 196; ++x)
                count += image.pixelColor(x, y) == highlight;
        return count;
    }

  private slots:
    void init() {
        host = std::make_shared<DrawingHost>();
        const SceneResult scene = SceneLoader::parse(kScene);
        // Must pass before the scene is dereferenced below: on a parse error there is only the
        // error text.
        QVERIFY2(scene.scene, qPrintable(scene.error));
        SceneLoader::apply(*scene.scene, *host);
        // The document keeps the shapes in the order of the scene text, back to front.
        a = doc().shapes()[0].id;
        b = doc().shapes()[1].id;
        c = doc().shapes()[2].id;
        window = std::make_unique<DrawHostWindow>(host);
        window->show();
        // Paint counts and visibleRegion() mean something only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        // The window goes before the host it shows.
        window.reset();
        host.reset();
    }

    void windowIsNamedAndLeavesRoomBesideIt() {
        // The scene names no document, hence "Untitled". The title is read from the native window,
        // where the toolkit has already worked on the text, and not from the widget's own
        // property.
        QCOMPARE(window->windowHandle()->title(), u"Untitled \u2014 Tintwick Drawing Host"_qs);
        QVERIFY(window->width() <= 1000);
        // The document's units are canvas pixels.
        QCOMPARE(DrawingCanvas::shapeRect(*doc().shape(c)), QRectF(200, 10, 50, 50));
        // C reaches furthest right, to 200 + 50 = 250; the canvas must leave at least 20 beyond
        // it.
        QVERIFY(canvas()->minimumSizeHint().width() >= 250 + 20);
    }

    void clickSelectsTheTopmostShapeUnderThePointer_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("A alone") << QPoint(20, 20) << QStringList{"A"};
        QTest::newRow("B in front of A") << QPoint(100, 100) << QStringList{"B"};
        // B's centre is (110, 110) and its radii are 50. At (65, 65) both offsets are -45, and
        // 0.9² + 0.9² = 1.62 is above 1, so the point is outside the ellipse and the click falls
        // through to A, which reaches to 110.
        QTest::newRow("inside B's bounds, outside the ellipse, over A")
            << QPoint(65, 65) << QStringList{"A"};
        // Just as far from B's centre as the row above, but x 155 is past A's right edge at 110,
        // so nothing is hit.
        QTest::newRow("inside B's bounds, outside the ellipse and A")
            << QPoint(155, 65) << QStringList{};
        QTest::newRow("C") << QPoint(225, 35) << QStringList{"C"};
        QTest::newRow("empty canvas") << QPoint(400, 300) << QStringList{};
    }
    void clickSelectsTheTopmostShapeUnderThePointer() {
        QFETCH(QPoint, at);
        QFETCH(QStringList, selected);
        const ShapeId all[] = {a, b, c};
        // With all three selected beforehand, an empty result proves that the click cleared the
        // selection, and a single name proves that it replaced it.
        doc().setSelection(all);
        click(at);
        QCOMPARE(selectedNames(), selected);
    }

    void shiftClickAddsAndRemovesOneShape() {
        click({20, 20});
        click({225, 35}, Qt::ShiftModifier);
        QCOMPARE(selectedNames(), (QStringList{"A", "C"}));
        // B is added last but listed between A and C.
        click({100, 100}, Qt::ShiftModifier);
        QCOMPARE(selectedNames(), (QStringList{"A", "B", "C"}));
        click({20, 20}, Qt::ShiftModifier);
        QCOMPARE(selectedNames(), (QStringList{"B", "C"}));
        click({400, 300}, Qt::ShiftModifier);  // empty canvas: nothing changes
        QCOMPARE(selectedNames(), (QStringList{"B", "C"}));
        click({20, 20});  // a plain click starts again
        QCOMPARE(selectedNames(), QStringList{"A"});
    }

    void keysSelectAllAndNone() {
        click({400, 300});  // the canvas has the focus after a click
        QVERIFY(canvas()->hasFocus());
        QTest::keyClick(canvas(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectedNames(), (QStringList{"A", "B", "C"}));
        QTest::keyClick(canvas(), Qt::Key_Escape);
        QCOMPARE(selectedNames(), QStringList{});
    }

    void selectionIsDrawn() {
        // The band just outside A's outline, where its frame goes.
        const auto framePixels = [this] {
            const QImage image = canvas()->grab().toImage();
            int dark = 0;
            // The band is 5 columns by 80 rows, 400 pixels. It has to end short of A at x 10,
            // because A's red fill would count as dark as well: qGray(255, 0, 0) is 87, below 128.
            for (int y = 20; y < 100; ++y)
                for (int x = 3; x <= 7; ++x)
                    dark += qGray(image.pixel(x, y)) < 128;
            return dark;
        };
        QCOMPARE(framePixels(), 0);
        click({20, 20});
        // The threshold is far below 400, so a thin or broken frame line passes too.
        QVERIFY(framePixels() > 20);
        QTest::keyClick(canvas(), Qt::Key_Escape);
        QCOMPARE(framePixels(), 0);
    }

    void panelListsTheSelectionWithModelsAndValues() {
        QCOMPARE(panelRows(), QStringList{});
        QCOMPARE(window->findChild<QLabel*>("selectionHeading")->text(),
                 QStringLiteral("Nothing selected"));
        QTest::keyClick(canvas(), Qt::Key_A, Qt::ControlModifier);
        // The rows arrive with a later refresh, so they are polled.
        QTRY_COMPARE(panelRows(),
                     (QStringList{
                         "A (rectangle)\nFill: RGB 255, 0, 0\nOutline: RGB 0, 0, 0, width 2",
                         "B (ellipse)\nFill: fountain, RGB 0, 0, 0 to Grey 255\nOutline: none",
                         "C (rectangle)\nFill: CMYK 0, 60, 100, 0\nOutline: none",
                     }));
        // Read without waiting, so the heading has to change no later than the rows.
        QCOMPARE(window->findChild<QLabel*>("selectionHeading")->text(),
                 QStringLiteral("3 shapes selected"));
    }

    void panelAndCanvasFollowTheAutomation() {
        click({225, 35});
        QTRY_COMPARE(panelRows(),
                     QStringList{"C (rectangle)\nFill: CMYK 0, 60, 100, 0\nOutline: none"});
        // Local to the test: Qt drops an event filter when the filter object is destroyed, so the
        // canvas does not keep a dangling one.
        PaintCounter counter;
        canvas()->installEventFilter(&counter);

        // Straight on the document, as the host's own code does.
        ShapeFill fill = doc().shape(c)->fill;
        // Only the colour of the copied fill changes. Its kind stays uniform, so the row keeps its
        // form and just the numbers differ.
        fill.color = RgbColor(0, 255, 0);
        QVERIFY(doc().setFill(c, fill));
        QTRY_COMPARE(panelRows(), QStringList{"C (rectangle)\nFill: RGB 0, 255, 0\nOutline: none"});
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(canvasPixel({225, 35}), QColor(0, 255, 0));

        // Through the automation objects, as Tintwick's Set Fill does: blue
        // written back into the colour's RGB model.
        StandInClassFactory factory(host);
        test::FakeExchangeEditor editor;
        // The write above left C in RGB, so these three texts stand for red, green and blue. C is
        // still selected from the first click, which is how the exchange finds it.
        editor.view.components = {u"0", u"0", u"255"};
        ColorExchange exchange(factory, editor);
        // Without the reset, the paints of the first change would already satisfy the check below.
        counter.paints = 0;
        QVERIFY(exchange.ExchangeColor(kFill, kSet).ok());
        QTRY_COMPARE(panelRows(), QStringList{"C (rectangle)\nFill: RGB 0, 0, 255\nOutline: none"});
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(canvasPixel({225, 35}), QColor(0, 0, 255));

        // A selection made by the automation shows too.
        doc().selectAll();
        QTRY_COMPARE(panelRows().size(), 3);
        // Removing a shape takes it out of the selection as well, so three rows become two.
        doc().removeShape(a);
        QTRY_COMPARE(panelRows().size(), 2);
        // Only A covered this point, as B starts at (60, 60); the white canvas shows again.
        QCOMPARE(canvasPixel({20, 20}), QColor(Qt::white));
    }

    void showsWhicheverDocumentIsCurrent() {
        QTest::keyClick(canvas(), Qt::Key_A, Qt::ControlModifier);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(canvas());
        // The id is kept and not the child's pointer, since closing the document deletes the
        // interface. Looking up the id afterwards gives null, where the pointer would dangle.
        const QAccessible::Id shapeA = QAccessible::uniqueId(iface->child(0));
        const DocumentId first = doc().id();

        // Leaves no current document. The window stays open and must show an empty canvas and an
        // empty panel.
        QVERIFY(host->closeDocument(first));
        QTRY_COMPARE(panelRows(), QStringList{});
        QCOMPARE(iface->childCount(), 0);
        QCOMPARE(QAccessible::accessibleInterface(shapeA), nullptr);
        QCOMPARE(canvasPixel({20, 20}), QColor(Qt::white));
        click({20, 20});  // nothing to select, nothing breaks
        QTest::keyClick(canvas(), Qt::Key_A, Qt::ControlModifier);

        // The new document becomes the current one, and the same window and the same canvas
        // interface go over to it.
        DrawingDocument& next = host->newDocument(u"Next");
        Shape shape;
        shape.name = u"N";
        shape.bounds = {0, 0, 40, 40};
        shape.fill.color = RgbColor(0, 0, 255);
        next.addShape(shape);
        // Asked right after the shape is added, with no event loop turn between: the count comes
        // from the document and not from the last refresh.
        QCOMPARE(iface->childCount(), 1);
        click({20, 20});
        QCOMPARE(selectedNames(), QStringList{"N"});
        // The rectangle kind and the black outline of width 1 are the defaults of Shape, as the
        // test sets neither. A scene file that leaves out the outline gets none instead.
        QTRY_COMPARE(
            panelRows(),
            QStringList{"N (rectangle)\nFill: RGB 0, 0, 255\nOutline: RGB 0, 0, 0, width 1"});
        QCOMPARE(canvasPixel({20, 20}), QColor(0, 0, 255));
    }

    void canvasShapesAreReadable() {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(canvas());
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Canvas);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Drawing"));
        QCOMPARE(iface->childCount(), 3);

        click({100, 100});
        // Children are numbered like the shapes in the document, from the back, so B is child 1.
        QAccessibleInterface* shapeB = iface->child(1);
        QVERIFY(shapeB && shapeB->isValid());
        QCOMPARE(shapeB->role(), QAccessible::Graphic);
        QCOMPARE(shapeB->text(QAccessible::Name), QStringLiteral("B"));
        QCOMPARE(shapeB->text(QAccessible::Description),
                 QStringLiteral(
                     "Ellipse. Fill: fountain, RGB 0, 0, 0 to Grey 255. Outline: none. Selected."));
        QVERIFY(shapeB->state().selected);
        QVERIFY(!iface->child(0)->state().selected);
        QCOMPARE(shapeB->parent(), iface);
        QCOMPARE(iface->indexOfChild(shapeB), 1);
        // Accessible rectangles are in screen coordinates, hence the mapping. The size is that of
        // the bounds alone.
        QCOMPARE(shapeB->rect(), QRect(canvas()->mapToGlobal(QPoint(60, 60)), QSize(100, 100)));
        const QPoint centre = canvas()->mapToGlobal(QPoint(100, 100));
        // This point lies in A as well, so childAt() has to prefer the shape in front, as a click
        // does.
        QCOMPARE(iface->childAt(centre.x(), centre.y()), shapeB);
        QCOMPARE(iface->child(1), shapeB);  // the same interface each time

        // The texts follow the shape; a removed shape's interface goes.
        QVERIFY(doc().setName(b, u"Moon"));
        // The text is read from the document when asked for, so the new name shows without a
        // refresh.
        QCOMPARE(shapeB->text(QAccessible::Name), QStringLiteral("Moon"));
        // Fetched while the shape still exists; shapeB must not be touched after the removal
        // below.
        const QAccessible::Id id = QAccessible::uniqueId(shapeB);
        QVERIFY(doc().removeShape(b));
        QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
        QCOMPARE(iface->childCount(), 2);
        // The numbers close up: C was child 2 and is now child 1, and 2 is out of range.
        QCOMPARE(iface->child(1)->text(QAccessible::Name), QStringLiteral("C"));
        QCOMPARE(iface->child(2), nullptr);
    }

    void panelRowsAreReadable() {
        QTest::keyClick(canvas(), Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE(panel()->model()->rowCount(), 3);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel());
        QVERIFY(list);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Selected shapes"));
        QStringList names, descriptions;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* row = list->child(i);
            // Children with other roles are passed over, so only real rows are compared.
            if (row->role() != QAccessible::ListItem)
                continue;
            names << row->text(QAccessible::Name);
            descriptions << row->text(QAccessible::Description);
        }
        QCOMPARE(names, (QStringList{"A", "B", "C"}));
        // value() gives an empty string for a missing row, so a short list fails the comparison
        // and does not abort the program. Assistive tools get the three display lines as one
        // sentence-like text.
        QCOMPARE(descriptions.value(2),
                 QStringLiteral("C, rectangle. Fill: CMYK 0, 60, 100, 0. Outline: none."));
    }

    void titleNamesTheDocumentShown() {
        const auto title = [this] { return window->windowHandle()->title(); };
        host->newDocument(u"Poster");
        QTRY_COMPARE(title(), u"Poster \u2014 Tintwick Drawing Host"_qs);
        // A right-to-left name keeps to itself; the toolkit's "[*]" shows as written.
        host->newDocument(u"\u05E4\u05DC\u05D0\u05D9 [*]");
        // U+2068 and U+2069 isolate the name, so its direction cannot reorder the rest of the
        // title. A plain name such as "Poster" goes without them.
        QTRY_COMPARE(title(),
                     u"\u2068\u05E4\u05DC\u05D0\u05D9 [*]\u2069 \u2014 Tintwick Drawing Host"_qs);
        // Ends because closing the current document either makes another one current or leaves
        // none; then the title is the program's name alone.
        while (host->currentDocument())
            host->closeDocument(host->currentDocument()->id());
        QTRY_COMPARE(title(), u"Tintwick Drawing Host"_qs);
    }

    void keyboardMovesAFocusRingAndSelects() {
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(400, 300));  // empty canvas
        QVERIFY(canvas()->hasFocus());
        QCOMPARE(focusedShapeName(), QString());

        // With no shape in the ring, an arrow key starts at the first shape.
        key(Qt::Key_Right);
        QCOMPARE(focusedShapeName(), "A");
        key(Qt::Key_Tab);
        QCOMPARE(focusedShapeName(), "B");
        key(Qt::Key_Space);
        QCOMPARE(selectedNames(), QStringList{"B"});
        // Moving the ring leaves the selection alone: B stays selected while C has the ring, so
        // Shift+Space then gives both.
        key(Qt::Key_Down);
        QCOMPARE(focusedShapeName(), "C");
        QVERIFY(ringPixels() > 10);
        key(Qt::Key_Space, Qt::ShiftModifier);
        QCOMPARE(selectedNames(), (QStringList{"B", "C"}));
        key(Qt::Key_Space, Qt::ShiftModifier);
        QCOMPARE(selectedNames(), QStringList{"B"});
        key(Qt::Key_Right);  // the last shape: the ring stays
        QCOMPARE(focusedShapeName(), "C");
        key(Qt::Key_Home);
        QCOMPARE(focusedShapeName(), "A");
        key(Qt::Key_Left);
        QCOMPARE(focusedShapeName(), "A");
        // End goes to C, and Up steps back to B.
        key(Qt::Key_End);
        key(Qt::Key_Up);
        QCOMPARE(focusedShapeName(), "B");

        // A screen reader is told which shape has the focus.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(canvas());
        QCOMPARE(iface->focusChild(), iface->child(1));
        QVERIFY(iface->child(1)->state().focused);
        QVERIFY(!iface->child(0)->state().focused);

        // Tab goes on past the last shape to the next control, and Shift+Tab
        // comes back to the last shape.
        key(Qt::Key_Tab);
        // The first Tab took the ring from B to C; this one finds no shape left and moves the
        // focus out.
        key(Qt::Key_Tab);
        QVERIFY(!canvas()->hasFocus());
        QCOMPARE(ringPixels(), 0);
        QCOMPARE(iface->focusChild(), nullptr);
        // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(canvas()->hasFocus());
        QCOMPARE(focusedShapeName(), "C");
        QVERIFY(ringPixels() > 10);

        // A click puts the ring on the shape clicked; a removed shape leaves it.
        click({100, 100});
        QCOMPARE(focusedShapeName(), "B");
        QVERIFY(doc().removeShape(b));
        QCOMPARE(canvas()->focusedShape(), ShapeId(0));
        key(Qt::Key_Space);  // nothing in the ring: nothing happens
        // B was selected by the click, and its removal alone emptied the selection.
        QCOMPARE(selectedNames(), QStringList{});
    }

    void theRingIsScrolledIntoSight() {
        Shape far;
        far.name = u"Far";
        far.bounds = {2000, 1500, 40, 40};
        doc().addShape(far);
        // The canvas grows to hold the new shape only after the event loop has run.
        QTRY_VERIFY(canvas()->height() > 1500);
        // The visible region is in canvas units and clipped to the scrolled view, so it can be
        // compared with shape bounds directly.
        const auto shown = [this] { return canvas()->visibleRegion().boundingRect(); };
        QVERIFY(!shown().contains(QRect(2000, 1500, 40, 40)));
        canvas()->setFocus();
        key(Qt::Key_End);
        QCOMPARE(focusedShapeName(), "Far");
        QVERIFY(shown().contains(QRect(2000, 1500, 40, 40)));
        key(Qt::Key_Home);
        QVERIFY(shown().contains(QRect(10, 10, 100, 100)));
    }

    void everyFocusStopHasAName() {
        QTest::keyClick(canvas(), Qt::Key_Escape);
        QStringList stops;
        // Round the window twice with Tab, naming each stop as a screen reader would.
        for (int i = 0; i < 20; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focus);
            // Inside the canvas the stop is the shape in the ring, so its name is taken in place
            // of the canvas's own.
            if (QAccessibleInterface* child = iface->focusChild())
                iface = child;
            const QString name = iface->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), focus->metaObject()->className());
            stops << name;
            key(Qt::Key_Tab);
        }
        QVERIFY2(stops.contains("Selected shapes"), qPrintable(stops.join(", ")));
        // Proves that Tab visited the shapes one by one and did not treat the canvas as a single
        // stop.
        for (const char* shape : {"A", "B", "C"})
            QVERIFY2(stops.contains(shape), qPrintable(stops.join(", ")));
    }

    void manyWritesAreShownInFewRefreshes() {
        click({225, 35});
        auto* changes = window->findChild<HostChangeGatherer*>();
        QVERIFY(changes);
        // Lets the refresh caused by the click finish, so it is not counted below.
        QTRY_COMPARE(panelRows().size(), 1);
        int refreshes = 0;
        connect(changes, &HostChangeGatherer::refreshed, this, [&] { ++refreshes; });
        PaintCounter counter;
        canvas()->installEventFilter(&counter);

        // One write per turn of the event loop, as the automation's calls come.
        QElapsedTimer took;
        took.start();
        ShapeFill fill = doc().shape(c)->fill;
        for (int i = 0; i < 300; ++i) {
            fill.color = RgbColor(i % 256, 0, 0);
            QVERIFY(doc().setFill(c, fill));
            // Gives the gatherer a chance to refresh after each write. Without it the 300 writes
            // would share one turn and prove nothing.
            QCoreApplication::processEvents();
        }
        // At most one refresh fits in each gap. The division rounds down, so 2 are added for the
        // first refresh and the started gap: a loop of 10.5 gaps may refresh 12 times.
        const auto mostRefreshes =
            int(took.elapsed() / HostChangeGatherer::kMinimumGap.count()) + 2;
        QVERIFY2(refreshes <= mostRefreshes, qPrintable(QString::number(refreshes)));
        QVERIFY2(counter.paints <= mostRefreshes + 2, qPrintable(QString::number(counter.paints)));
        // The last write has i = 299, and 299 % 256 = 43. Waiting for that value shows that the
        // gathering does not drop the final change.
        QTRY_COMPARE(panelRows(), QStringList{"C (rectangle)\nFill: RGB 43, 0, 0\nOutline: none"});
        QTRY_COMPARE(canvasPixel({225, 35}), QColor(43, 0, 0));
    }

    void aLargeSelectionIsListedWithoutSizingEveryRow() {
        DrawingDocument& large = host->newDocument(u"Large");
        Shape shape;
        shape.bounds = {0, 0, 10, 10};
        for (int i = 0; i < 10000; ++i) {
            shape.name = u"S" + QString::number(i).toStdU16String();
            large.addShape(shape);
        }
        // setItemDelegate() takes no ownership, so the panel is made the parent and deletes it.
        auto* delegate = new SizeCountingDelegate(panel());
        panel()->setItemDelegate(delegate);
        // Selected only now, so the size requests for all the rows go through the counting
        // delegate.
        large.selectAll();
        QTRY_COMPARE(panel()->model()->rowCount(), 10000);
        panel()->scrollToBottom();
        QVERIFY(!panel()->grab().isNull());  // lays out and paints what shows
        // Far fewer than the 10000 rows: the cost has to follow what is shown and not the length
        // of the list.
        QVERIFY2(delegate->sizes < 100, qPrintable(QString::number(delegate->sizes)));
        // The last row is where the view shows it, whole.
        const QModelIndex last = panel()->model()->index(9999, 0);
        // Rows placed without being measured one by one could drift. The last row would show such
        // an error at its largest, so its rectangle must fit the viewport and hit-test back to
        // itself.
        QVERIFY(panel()->viewport()->rect().contains(panel()->visualRect(last)));
        QCOMPARE(panel()->indexAt(panel()->visualRect(last).center()), last);
        QVERIFY(last.data().toString().startsWith("S9999 (rectangle)\n"));
    }
};

// Starts a full application object, as the widgets need one. The moc output is included after it
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(DrawHostWindowTest)
#include "DrawHostWindowTest.moc"
