// The LibreOffice bridge against documents in states other than a plain
// drawing: opened read-only, holding a table, closed during a Set, and
// several windows of which the active one has just closed. Every result is
// read back from LibreOffice on the test's own UNO connection.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>

#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include "Buttons.h"
#include "FakeExchangeEditor.h"
#include "OfficeExchangeFixture.h"
#include "RecordingHost.h"
#include "TestOffice.h"
#include "bus/client/BusClassFactory.h"
#include "exchange/ColorExchange.h"
#include "exchange/ExchangeFailureMessage.h"

namespace tintwick::test {
namespace {

using css::uno::UNO_QUERY_THROW;

// Both queries use UNO_QUERY_THROW, so a document without draw pages ends the test with an
// exception instead of handing on a null reference. Only page 0 is looked at, which is where these
// tests put and look for their shapes.
Reference<css::drawing::XShapes> PageOf(const Reference<css::frame::XModel>& document) {
    return Reference<css::drawing::XShapes>(
        Reference<css::drawing::XDrawPagesSupplier>(document, UNO_QUERY_THROW)
            ->getDrawPages()
            ->getByIndex(0),
        UNO_QUERY_THROW);
}

// A success is false here, whatever the text, so expecting true checks at once that the call
// failed and why. The ok() test has to come first, as failure() is read only on a failed status.
bool Says(const HostStatus& status, std::u16string_view text) {
    return !status.ok() && status.failure().reason.find(text) != std::u16string::npos;
}

// Can be streamed into a message for either outcome: on success it gives a fixed text and leaves
// failure() alone.
std::string ReasonOf(const HostStatus& status) {
    return status.ok() ? std::string("(it succeeded)") : Narrow(status.failure().reason);
}

using OfficeDocumentStatesTest = OfficeExchangeFixture;

TEST_F(OfficeDocumentStatesTest, AReadOnlyDocumentIsReadButNeverWritten) {
    AddShape(document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233});
    QTemporaryDir folder;
    const std::string url =
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("stored.odg"))).toString().toStdString();
    // storeToURL writes a copy and leaves the open document as it is, so the file can be opened
    // beside it as a second model.
    Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
        ->storeToURL(OUString::fromUtf8(url.c_str()), {});
    const Reference<css::frame::XModel> viewed = TestOffice::instance().open(url, true);
    // The shape is fetched again from the opened copy. The one added above belongs to the other
    // model, so its look would say nothing about this one.
    const Shape shape(PageOf(viewed)->getByIndex(0), UNO_QUERY_THROW);
    Select(viewed, {shape});
    const ShapeLook before = LookOf(shape);

    // 10, 20, 30 differs from the shape's 0x3366CC (51, 102, 204), so the boxes change only if the
    // Get really read the document.
    editor.show(10, 20, 30);
    ASSERT_TRUE(press(kGetFill).ok());
    EXPECT_EQ(editor.view.components, BoxesOf(0x3366CC));
    for (const Button& button : {kSetFill, kSetOutline}) {
        SCOPED_TRACE(button.name);
        editor.show(10, 20, 30);
        const HostStatus status = press(button);
        EXPECT_TRUE(Says(status, u"read-only")) << ReasonOf(status);
        // The refusal concerns this document alone and must not be reported as a lost LibreOffice.
        // The ok() guard keeps failure() from being read if the press wrongly succeeded.
        EXPECT_FALSE(!status.ok() && status.failure().hostGone);
    }
    EXPECT_EQ(LookOf(shape), before);
    // Equal looks alone would miss a write that was made and then taken back. An undo step or a
    // modified flag would show it.
    EXPECT_FALSE(UndoOf(viewed)->isUndoPossible());
    EXPECT_FALSE(Reference<css::util::XModifiable>(viewed, UNO_QUERY_THROW)->isModified());
}

TEST_F(OfficeDocumentStatesTest, ATableIsRefusedWithoutAnUndoStep) {
    for (const auto kind : {TestOffice::Kind::Drawing, TestOffice::Kind::Presentation}) {
        SCOPED_TRACE(kind == TestOffice::Kind::Drawing ? "Draw" : "Impress");
        document = TestOffice::instance().newDocument(kind);
        // The table comes from the document's own factory, and its size is set before it is added
        // to the page. UNO measures in hundredths of a millimetre, so 6000 by 3000 is 60 by 30 mm.
        const Shape table(Reference<css::lang::XMultiServiceFactory>(document, UNO_QUERY_THROW)
                              ->createInstance("com.sun.star.drawing.TableShape"),
                          UNO_QUERY_THROW);
        table->setSize({6000, 3000});
        PageOf(document)->add(table);
        const Shape beside =
            AddShape(document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233});
        // Building the page may leave undo steps. With the stack emptied here, the check at the
        // end of the round can only be tripped by the button presses.
        UndoOf(document)->clear();
        // The table alone, and before a shape that could take the colour.
        for (const std::vector<Shape>& selection :
             {std::vector<Shape>{table}, std::vector<Shape>{table, beside}}) {
            Select(document, selection);
            for (const Button& button : kButtons) {
                SCOPED_TRACE(button.name);
                editor.show(10, 20, 30);
                // Taken after show(), so the comparison below holds for Get buttons as well: a
                // refused Get must not put even the fresh black into the boxes.
                const Boxes shown = editor.view.components;
                const HostStatus status = press(button);
                EXPECT_TRUE(Says(status, u"tables are not supported")) << ReasonOf(status);
                EXPECT_EQ(editor.view.components, shown);
            }
        }
        // The mixed selection must be refused as a whole. A Set that wrote the shapes it could
        // before failing on the table would leave 0x0A141E here.
        EXPECT_EQ(LookOf(beside).fillColor, 0x3366CC);
        EXPECT_FALSE(UndoOf(document)->isUndoPossible());
    }
}

TEST_F(OfficeDocumentStatesTest, ADocumentClosedDuringASetIsNotLibreOfficeGone) {
    const Shape kept =
        AddShape(document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233});
    const Reference<css::frame::XModel> closing = TestOffice::instance().anotherDocument();
    Select(closing, {AddShape(closing, {Form::Ellipse, Fill::Solid, 0x3366CC, Line::None, 0})});

    Recorder recorder;
    // Wraps the fixture's factory so that the test gets a call between the steps of one exchange,
    // the only point where the document can be closed midway.
    RecordingClassFactory recording(factory, recorder);
    ColorExchange closed(recording, editor);
    // Closed once the exchange has found it the current document.
    bool closedNow = false;
    recorder.onEntry([&](std::size_t) {
        const std::vector<RecordedStep>& steps = recorder.steps();
        // The hook runs on entry to a step, when the last logged one is complete, so the exchange
        // already holds the document. The flag keeps the close from being tried twice.
        if (!closedNow && !steps.empty() && steps.back().operation == "CurrentDocument") {
            closedNow = true;
            Reference<css::util::XCloseable>(closing, UNO_QUERY_THROW)->close(true);
        }
    });
    editor.show(10, 20, 30);
    const ExchangeStatus status = closed.ExchangeColor(kFill, kSet);
    // Without this, a hook that never fired would leave the document open and the checks below
    // would be about something else.
    ASSERT_TRUE(closedNow);
    ASSERT_FALSE(status.ok());
    EXPECT_FALSE(status.failure().hostGone);
    const std::u16string message = ExchangeFailureMessage(kFill, kSet, status.failure());
    EXPECT_EQ(message.find(u"gone away"), std::u16string::npos) << Narrow(message);
    EXPECT_TRUE(Says(status, u"document was closed")) << ReasonOf(status);

    // The connection stands: the other document is reached as before.
    TestOffice::instance().activate(document);
    Select(document, {kept});
    editor.show(10, 20, 30);
    ASSERT_TRUE(press(kGetFill).ok());
    EXPECT_EQ(editor.view.components, BoxesOf(0x3366CC));
}

TEST_F(OfficeDocumentStatesTest, AfterTheActiveWindowClosesTheLastActiveDrawingCounts) {
    // Each drawing gets its own selected fill colour, so the boxes after a Get tell which document
    // was read.
    const auto drawingWith = [](const Reference<css::frame::XModel>& model, std::int32_t fill) {
        Select(model, {AddShape(model, {Form::Rectangle, Fill::Solid, fill, Line::Solid, 0})});
    };
    drawingWith(document, 0x111111);
    const Reference<css::frame::XModel> second = TestOffice::instance().anotherDocument();
    drawingWith(second, 0x222222);
    const Reference<css::frame::XModel> third = TestOffice::instance().anotherDocument();
    drawingWith(third, 0x333333);
    // The user works in the first window, then in the third, and closes it.
    TestOffice::instance().activate(document);
    // Activation order now differs from creation order: the second drawing is newer, but the first
    // was active more recently. Once the third closes, going by creation would give 0x222222,
    // going by activation gives 0x111111.
    TestOffice::instance().activate(third);
    editor.show(10, 20, 30);
    ASSERT_TRUE(press(kGetFill).ok());
    EXPECT_EQ(editor.view.components, BoxesOf(0x333333));
    Reference<css::util::XCloseable>(third, UNO_QUERY_THROW)->close(true);

    // Puts 10, 20, 30 back over the third drawing's colour, so that the final check cannot be met
    // by what the earlier Get left.
    editor.show(10, 20, 30);
    const HostStatus status = press(kGetFill);
    ASSERT_TRUE(status.ok()) << ReasonOf(status);
    EXPECT_EQ(editor.view.components, BoxesOf(0x111111));
}

}  // namespace
}  // namespace tintwick::test
