// Tintwick's own exchange, over the session bus, against the LibreOffice
// bridge and a real LibreOffice; every result is read back from LibreOffice
// on the test's own UNO connection.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdlib>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>

#include "BusTestSupport.h"
#include "FakeExchangeEditor.h"
#include "OfficeExchangeFixture.h"
#include "RecordingHost.h"
#include "TestOffice.h"
#include "bus/client/BusClassFactory.h"
#include "exchange/ColorExchange.h"
#include "exchange/ExchangeFailureMessage.h"
#include "libreoffice/OfficeText.h"

namespace tintwick::test {
namespace {

using css::uno::UNO_QUERY_THROW;

// These are the numeric values of UNO's FillStyle and LineStyle enums, compared with the plain
// integers in ShapeLook. NONE is 0 and SOLID is 1 in both, and a dashed line is 2.
constexpr int kFillSolid = 1;
constexpr int kLineSolid = 1;
constexpr int kLineNone = 0;

// Each button press is of a window showing 10, 20, 30.
using OfficeExchangeTest = OfficeExchangeFixture;

TEST_F(OfficeExchangeTest, GetReadsTheFirstSelectedShapeOfEachKind) {
    const Shape solid =
        AddShape(document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233});
    const Shape ellipse =
        AddShape(document, {Form::Ellipse, Fill::Solid, 0xFFAA00, Line::Dash, 0x00FF7F});
    // Shapes whose fill is not solid, or whose line is missing, still carry a colour of their own.
    // Reading that property without looking at the style would give 0x123456 instead of black.
    const Shape gradient =
        AddShape(document, {Form::Rectangle, Fill::Gradient, 0x123456, Line::Solid, 0x654321});
    const Shape hatch =
        AddShape(document, {Form::Rectangle, Fill::Hatch, 0x123456, Line::Solid, 0x654321});
    const Shape noFill =
        AddShape(document, {Form::Rectangle, Fill::None, 0x123456, Line::Solid, 0xABCDEF});
    const Shape noLine =
        AddShape(document, {Form::Rectangle, Fill::Solid, 0x0A0B0C, Line::None, 0x123456});
    const Shape text =
        AddShape(document, {Form::Text, Fill::Solid, 0xC0FFEE, Line::None, 0x123456});
    const Shape member =
        AddShape(document, {Form::Ellipse, Fill::Solid, 0x804020, Line::Solid, 0x204080});
    const Shape other =
        AddShape(document, {Form::Rectangle, Fill::Solid, 0x010203, Line::None, 0x123456});
    const Shape group = Group(document, {member, other});
    // Taken from the group itself, so the looks compared below are those of the shape that the
    // group rows expect to be read.
    const Shape firstMember = Members(group).at(0);

    // A fill that is not solid and a missing line read as the fresh colour: black.
    struct Row {
        const char* name;
        std::vector<Shape> selection;
        bool isFill;
        Boxes boxes;
    };
    // BoxesOf splits a colour into the three boxes: 0x3366CC is 51, 102, 204, and 0 is 0, 0, 0.
    // Black also differs from the 10, 20, 30 shown before each press, so a Get that did nothing
    // fails those rows too.
    const Row rows[] = {
        {"solid fill", {solid}, true, BoxesOf(0x3366CC)},
        {"solid line", {solid}, false, BoxesOf(0x112233)},
        {"ellipse fill", {ellipse}, true, BoxesOf(0xFFAA00)},
        {"dashed line", {ellipse}, false, BoxesOf(0x00FF7F)},
        {"gradient", {gradient}, true, BoxesOf(0)},
        {"hatch", {hatch}, true, BoxesOf(0)},
        {"no fill", {noFill}, true, BoxesOf(0)},
        {"line of no fill", {noFill}, false, BoxesOf(0xABCDEF)},
        {"no line", {noLine}, false, BoxesOf(0)},
        {"text frame", {text}, true, BoxesOf(0xC0FFEE)},
        {"group: its first member", {group}, true, BoxesOf(0x804020)},
        {"group line", {group}, false, BoxesOf(0x204080)},
        // LibreOffice gives a selection in the page's order, whatever the order of selecting.
        {"first of several", {ellipse, solid}, true, BoxesOf(0x3366CC)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Select(document, row.selection);
        // The looks of shapes outside the selection are kept as well, so a Get that wrote to the
        // wrong shape would be noticed.
        std::vector<ShapeLook> before;
        for (const Shape& shape :
             {solid, ellipse, gradient, hatch, noFill, noLine, text, firstMember}) {
            before.push_back(LookOf(shape));
        }
        editor.show(10, 20, 30);
        const HostStatus status = press(row.isFill, false);
        ASSERT_TRUE(status.ok()) << Narrow(status.failure().reason);
        EXPECT_EQ(editor.view.components, row.boxes);
        std::vector<ShapeLook> after;
        for (const Shape& shape :
             {solid, ellipse, gradient, hatch, noFill, noLine, text, firstMember}) {
            after.push_back(LookOf(shape));
        }
        EXPECT_EQ(after, before) << "a Get wrote into LibreOffice";
    }
}

TEST_F(OfficeExchangeTest, SetWritesEverySelectedShapeAndLeavesTheEditor) {
    // The mix covers what a Set must turn into a solid fill (gradient, hatch, none) and both line
    // cases: one that is missing and one that is dashed.
    const std::vector<Shape> loose = {
        AddShape(document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233}),
        AddShape(document, {Form::Ellipse, Fill::Gradient, 0x3366CC, Line::Dash, 0x112233}),
        AddShape(document, {Form::Rectangle, Fill::Hatch, 0x3366CC, Line::None, 0x112233}),
        AddShape(document, {Form::Rectangle, Fill::None, 0x3366CC, Line::Solid, 0x112233}),
        AddShape(document, {Form::Text, Fill::None, 0x3366CC, Line::None, 0x112233}),
    };
    const Shape group =
        Group(document,
              {AddShape(document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::None, 0x112233}),
               AddShape(document, {Form::Ellipse, Fill::None, 0x3366CC, Line::Solid, 0x112233})});
    const std::vector<Shape> members = Members(group);
    // The members join the list of shapes to check. Had the group come back empty, the loop over
    // them would pass without testing anything.
    ASSERT_EQ(members.size(), 2u);
    const Shape untouched =
        AddShape(document, {Form::Rectangle, Fill::Solid, 0x777777, Line::Solid, 0x888888});
    const ShapeLook untouchedLook = LookOf(untouched);
    std::vector<Shape> selection = loose;
    selection.push_back(group);
    // The selection holds the group, while this list holds its members: a group has no fill or
    // line of its own to compare, so the colour must arrive in each member.
    std::vector<Shape> written = loose;
    written.insert(written.end(), members.begin(), members.end());

    for (bool rgbMode : {true, false}) {
        SCOPED_TRACE(rgbMode ? "rgb mode" : "hex mode");
        Select(document, selection);
        editor.show(10, 20, 30, rgbMode);
        const Boxes boxes = editor.view.components;
        const std::u16string hex = editor.view.hex;
        // Read anew in each round, because the first Set changes the styles. The hatched rectangle
        // starts with line style 0 and must end as 1. In the second round it starts as 1 and must
        // stay 1.
        std::vector<int> dashedBefore;
        for (const Shape& shape : written) {
            dashedBefore.push_back(LookOf(shape).lineStyle);
        }
        // Both presses follow a single show(), so the outline Set also depends on the fill Set
        // having left the editor's colour alone.
        ASSERT_TRUE(press(true, true).ok());
        ASSERT_TRUE(press(false, true).ok());
        EXPECT_EQ(editor.view.components, boxes);
        EXPECT_EQ(editor.view.hex, hex);
        for (std::size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE("shape " + std::to_string(i));
            const ShapeLook look = LookOf(written[i]);
            EXPECT_EQ(look.fillStyle, kFillSolid);
            // The boxes in hex: 10 is 0A, 20 is 14 and 30 is 1E, giving 0x0A141E with red in the
            // high byte.
            EXPECT_EQ(look.fillColor, 0x0A141E);
            // A missing line becomes solid; a dashed one stays dashed.
            EXPECT_EQ(look.lineStyle, dashedBefore[i] == kLineNone ? kLineSolid : dashedBefore[i]);
            EXPECT_EQ(look.lineColor, 0x0A141E);
        }
        EXPECT_EQ(LookOf(untouched), untouchedLook);
        // The next round writes other colours over the same shapes.
        for (const Shape& shape : written) {
            // FillColor is a UNO long, so the Any is given a sal_Int32. Without this change, the
            // fill colour from the first round would already satisfy the second.
            Reference<css::beans::XPropertySet>(shape, UNO_QUERY_THROW)
                ->setPropertyValue("FillColor", css::uno::Any(sal_Int32(0x3366CC)));
        }
    }
}

TEST_F(OfficeExchangeTest, NothingSelectedGivesBlackAndWritesNothing) {
    const Shape shape =
        AddShape(document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233});
    const ShapeLook before = LookOf(shape);
    for (bool isFill : {true, false}) {
        for (bool isSet : {false, true}) {
            // Cleared again for each of the four presses, so each one starts from the same empty
            // selection.
            Select(document, {});
            editor.show(10, 20, 30);
            ASSERT_TRUE(press(isFill, isSet).ok());
            // Holds for Set as well as Get: with no shape to take the colour, the window goes from
            // 10, 20, 30 to the fresh black.
            EXPECT_EQ(editor.view.components, BoxesOf(0));
            EXPECT_EQ(editor.view.hex, u"000000");
        }
    }
    EXPECT_EQ(LookOf(shape), before);
    // The stack is not cleared in this test, so the check also depends on it being empty before
    // the first press.
    EXPECT_EQ(UndoOf(document)->isUndoPossible(), false);
}

TEST_F(OfficeExchangeTest, AWriterDocumentIsNotADrawing) {
    // The result is not kept, since the new document only has to be the current one. The fixture's
    // drawing stays open, and the bridge must not fall back to it.
    TestOffice::instance().newDocument(TestOffice::Kind::Text);
    editor.show(10, 20, 30);
    const Boxes boxes = editor.view.components;
    const HostStatus status = press(true, false);
    ASSERT_FALSE(status.ok());
    EXPECT_FALSE(status.failure().hostGone);
    EXPECT_NE(status.failure().reason.find(u"has no drawing"), std::u16string::npos)
        << Narrow(status.failure().reason);
    EXPECT_EQ(editor.view.components, boxes);
}

TEST_F(OfficeExchangeTest, ImpressShapesAreReadAndWritten) {
    document = TestOffice::instance().newDocument(TestOffice::Kind::Presentation);
    const Shape shape =
        AddShape(document, {Form::Ellipse, Fill::Solid, 0x3366CC, Line::Solid, 0x112233});
    Select(document, {shape});
    editor.show(10, 20, 30);
    ASSERT_TRUE(press(true, false).ok());
    EXPECT_EQ(editor.view.components, BoxesOf(0x3366CC));
    // A colour other than the one just read shows that Set takes what the window displays: 200,
    // 100, 50 is 0xC86432.
    editor.show(200, 100, 50);
    ASSERT_TRUE(press(false, true).ok());
    EXPECT_EQ(LookOf(shape).lineColor, 0xC86432);
}

TEST_F(OfficeExchangeTest, OneUndoStepPerSetRestoresEveryShapeAndRedoReappliesIt) {
    // Styles differ as well as colours, so an undo that put back only the colour would leave the
    // gradient solid and the missing line drawn.
    const std::vector<Shape> shapes = {
        AddShape(document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233}),
        AddShape(document, {Form::Ellipse, Fill::Gradient, 0x445566, Line::None, 0x112233}),
        AddShape(document, {Form::Rectangle, Fill::None, 0x778899, Line::Dash, 0x112233}),
    };
    const Reference<css::document::XUndoManager> undo = UndoOf(document);
    // Drops whatever adding the shapes recorded, so that a count of one below is exactly the step
    // of the Set.
    undo->clear();
    std::vector<ShapeLook> before;
    for (const Shape& shape : shapes) {
        before.push_back(LookOf(shape));
    }
    Select(document, shapes);

    struct Row {
        bool isFill;
        const char16_t* title;
    };
    for (const Row row : {Row{true, u"Set fill color"}, Row{false, u"Set outline color"}}) {
        SCOPED_TRACE(Narrow(row.title));
        editor.show(10, 20, 30);
        ASSERT_TRUE(press(row.isFill, true).ok());
        std::vector<ShapeLook> set;
        for (const Shape& shape : shapes) {
            set.push_back(LookOf(shape));
        }
        // If the Set had changed nothing, the undo and redo comparisons below would hold without
        // proving anything.
        ASSERT_NE(set, before);
        // Three shapes are written but a single step may appear: the user takes back one click
        // with one undo.
        ASSERT_EQ(undo->getAllUndoActionTitles().getLength(), 1);
        EXPECT_EQ(Utf16(undo->getCurrentUndoActionTitle()), row.title);

        undo->undo();
        std::vector<ShapeLook> undone;
        for (const Shape& shape : shapes) {
            undone.push_back(LookOf(shape));
        }
        EXPECT_EQ(undone, before);
        // The same undo that restored the looks must also have emptied the stack, so no part of
        // the Set is left as a second step.
        EXPECT_FALSE(undo->isUndoPossible());

        undo->redo();
        std::vector<ShapeLook> redone;
        for (const Shape& shape : shapes) {
            redone.push_back(LookOf(shape));
        }
        EXPECT_EQ(redone, set);
        // Brings the shapes back to their first looks for the outline row, and clear() then drops
        // the redo step this leaves. The next row again starts from `before` with an empty stack.
        undo->undo();
        undo->clear();
    }
}

TEST_F(OfficeExchangeTest, LibreOfficeKilledDuringASetThenStartedAgain) {
    constexpr int kShapes = 20;
    constexpr int kWritten = 6;  // LibreOffice dies right after the sixth shape is written
    std::vector<Shape> shapes;
    for (int i = 0; i < kShapes; ++i) {
        shapes.push_back(
            AddShape(document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233}));
    }
    Select(document, shapes);

    Recorder recorder;
    RecordingClassFactory recording(factory, recorder);
    // A separate editor and exchange keep this recorded run apart from the fixture's own, while
    // the factory beneath, and so the bridge, is shared.
    FakeExchangeEditor killedEditor;
    ColorExchange killed(recording, killedEditor);
    std::vector<ShapeLook> atKill;
    int copyAssigns = 0;
    recorder.onEntry([&](std::size_t) {
        const std::vector<RecordedStep>& steps = recorder.steps();
        // Runs before the next step is logged: the last one logged is done.
        if (steps.empty() || steps.back().operation != "CopyAssign" || ++copyAssigns != kWritten) {
            return;
        }
        // The looks must be read before the kill, while there is still a process to ask. This is
        // the only record of how far the Set had got.
        for (const Shape& shape : shapes) {
            atKill.push_back(LookOf(shape));
        }
        TestOffice::instance().kill();
    });
    killedEditor.show(10, 20, 30);
    const ExchangeStatus status = killed.ExchangeColor(kFill, kSet);
    ASSERT_FALSE(status.ok());
    // The opposite of a document that was merely closed: here the whole process is gone, and the
    // flag has to say so for the message below to follow.
    EXPECT_TRUE(status.failure().hostGone);
    EXPECT_NE(
        ExchangeFailureMessage(kFill, kSet, status.failure()).find(u"LibreOffice has gone away"),
        std::u16string::npos)
        << Narrow(ExchangeFailureMessage(kFill, kSet, status.failure()));
    // Twenty entries show that the hook took its snapshot exactly once: none would mean no kill,
    // forty a second one.
    ASSERT_EQ(atKill.size(), std::size_t(kShapes));
    for (int i = 0; i < kShapes; ++i) {
        // Shapes are written one at a time in the page's order, so 0 to 5 have the new colour and
        // 6 to 19 still have 0x3366CC.
        EXPECT_EQ(atKill[i].fillColor, i < kWritten ? 0x0A141E : 0x3366CC) << "shape " << i;
    }

    // With LibreOffice gone the next click fails at once, says so, and the
    // bridge stays.
    killedEditor.show(10, 20, 30);
    // The same exchange object is used again, so it must survive the failed Set without being
    // rebuilt.
    const HostStatus next = killed.ExchangeColor(kFill, kGet);
    ASSERT_FALSE(next.ok());
    EXPECT_NE(next.failure().reason.find(u"LibreOffice has gone away"), std::u16string::npos)
        << Narrow(next.failure().reason);
    EXPECT_TRUE(bridge.running());

    // Started again on the same pipe, LibreOffice is reached by the next click.
    ASSERT_TRUE(TestOffice::instance().start());
    // The old document and its shapes were references into the killed process, so the test needs a
    // new drawing before it can select anything.
    document = TestOffice::instance().newDocument();
    const Shape fresh =
        AddShape(document, {Form::Rectangle, Fill::Solid, 0x5A5B5C, Line::Solid, 0});
    Select(document, {fresh});
    // Neither the bridge nor the exchange was restarted, so the new connection has to be made
    // within this click. The recording hook is still in place, but its count is past the kill.
    const HostStatus again = killed.ExchangeColor(kFill, kGet);
    ASSERT_TRUE(again.ok()) << Narrow(again.failure().reason);
    // The outline is black and the fill 90, 91, 92, so neither the line nor a leftover 10, 20, 30
    // could pass for the colour read.
    EXPECT_EQ(killedEditor.view.components, BoxesOf(0x5A5B5C));
}

TEST(OfficeBridgeProgram, CommandLineAndATakenName) {
    const auto run = [](const QStringList& arguments, QByteArray* error = nullptr) {
        QProcess process;
        process.start(QStringLiteral(TINTWICK_LIBREOFFICE_BRIDGE), arguments);
        // Exit code and error output are read only after this wait of up to 20 seconds, since they
        // are not complete while the bridge runs.
        process.waitForFinished(20000);
        if (error) {
            *error = process.readAllStandardError();
        }
        return process.exitCode();
    };
    EXPECT_EQ(run({QStringLiteral("--help")}), 0);
    QByteArray error;
    // The exit codes tell the cases apart: 0 for help, 2 for a command line that is refused, and
    // 1, further down, for a bridge that cannot start its work.
    EXPECT_EQ(run({QStringLiteral("--pipe"), QStringLiteral("x,y")}, &error), 2);
    EXPECT_EQ(error.count('\n'), 1) << error.constData();
    EXPECT_EQ(run({QStringLiteral("--frobnicate")}), 2);

    // The runs above end at the command line and need no office. From here on LibreOffice must be
    // listening, so that the second bridge fails because of the first and not for want of a pipe.
    ASSERT_TRUE(TestOffice::instance().start());
    BridgeProcess first;
    ASSERT_TRUE(first.start());
    EXPECT_EQ(
        run({QStringLiteral("--pipe"), QString::fromStdString(TestOffice::instance().pipeName())},
            &error),
        1);
    EXPECT_TRUE(error.startsWith("tintwick-libreoffice: ")) << error.constData();
    EXPECT_EQ(error.count('\n'), 1) << error.constData();
    // The refused second bridge must leave the first one running and holding the name.
    EXPECT_TRUE(first.running());
}

}  // namespace
}  // namespace tintwick::test
