// Failing each host step in turn: the exchange stops right there, keeps what
// it wrote before, and names the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ExchangeCases.h"

namespace tintwick::test {
namespace {

// What the user and the host can see.
struct Visible {
    std::array<std::u16string, 3> components;
    std::u16string hex;
    std::uint32_t swatch;
    bool rgbMode;
    std::vector<Shape> shapes;
    bool hostVisible;
    friend bool operator==(const Visible&, const Visible&) = default;
};

Visible Capture(const ExchangeRig& rig) {
    return {rig.editor.view.components, rig.editor.view.hex,    rig.editor.view.swatch,
            rig.editor.view.rgbMode,    rig.document->shapes(), rig.host->visible()};
}

// A clean run, with what was visible just before each log entry.
struct CleanRun {
    std::vector<std::string> log;
    std::vector<RecordedStep> steps;
    std::vector<std::size_t> stepEntry;  // log index of each host step
    std::vector<Visible> before;         // before each log entry
};

CleanRun RunClean(const Case& c, bool rgbMode) {
    ExchangeRig rig;
    Prepare(rig, c.scenario);
    rig.editor.view.rgbMode = rgbMode;
    CleanRun run;
    rig.recorder.onEntry([&](std::size_t) { run.before.push_back(Capture(rig)); });
    EXPECT_TRUE(rig.exchange.ExchangeColor(c.button.isFill, c.button.isSet).ok());
    rig.recorder.onEntry(nullptr);
    run.log = rig.recorder.log();
    run.steps = rig.recorder.steps();
    for (std::size_t i = 0; i < run.log.size(); ++i) {
        if (run.log[i].rfind("box:", 0) != 0) {
            run.stepEntry.push_back(i);
        }
    }
    EXPECT_EQ(run.stepEntry.size(), run.steps.size());
    return run;
}

TEST(ExchangeFailure, FailingStepKEndsTheExchangeThere) {
    for (bool rgbMode : {true, false}) {
        for (const Case& c : AllCases()) {
            const CleanRun clean = RunClean(c, rgbMode);
            for (std::size_t k = 1; k <= clean.steps.size(); ++k) {
                SCOPED_TRACE(std::string(c.scenario) + " " + c.button.name +
                             (rgbMode ? " rgb" : " hex") + " step " + std::to_string(k) + " " +
                             clean.steps[k - 1].text());
                ExchangeRig rig;
                Prepare(rig, c.scenario);
                rig.editor.view.rgbMode = rgbMode;
                rig.recorder.failAt(static_cast<int>(k), u"the test refused this step.");
                const ExchangeStatus status =
                    rig.exchange.ExchangeColor(c.button.isFill, c.button.isSet);

                ASSERT_FALSE(status.ok());
                const RecordedStep& failed = clean.steps[k - 1];
                EXPECT_EQ(status.failure().step,
                          (HostStep{Widen(failed.object), Widen(failed.operation), failed.route}));
                EXPECT_EQ(status.failure().reason, u"the test refused this step.");
                EXPECT_FALSE(status.failure().hostGone);

                // The log stops at step k: no host step and no box write after it.
                const std::size_t end = clean.stepEntry[k - 1] + 1;
                EXPECT_EQ(rig.recorder.log(),
                          std::vector<std::string>(clean.log.begin(), clean.log.begin() + end));
                // What was written before it stays, in the host and in the boxes.
                EXPECT_EQ(Capture(rig), clean.before[end - 1]);
                // The failure can say how many shapes took the color: those
                // whose write-back came before step k.
                const auto written = std::count_if(
                    clean.steps.begin(), clean.steps.begin() + static_cast<std::ptrdiff_t>(k - 1),
                    [](const RecordedStep& s) { return s.operation == "CopyAssign"; });
                EXPECT_EQ(rig.exchange.lastProgress().shapesWritten, written);

                // Only a failed creation leaves the application object unheld;
                // everything else reached is released.
                EXPECT_EQ(rig.exchange.holdsApplication(), k > 1);
                const int held = rig.exchange.holdsApplication() ? 1 : 0;
                EXPECT_EQ(rig.host->liveObjectCount(), held);
                EXPECT_EQ(rig.recorder.liveWrappers(), held);
            }
        }
    }
}

TEST(ExchangeFailure, AfterAnOrdinaryFailureTheApplicationIsKept) {
    ExchangeRig rig;
    Prepare(rig, "one");
    rig.recorder.failAt(3);  // CurrentDocument
    ASSERT_FALSE(rig.exchange.ExchangeColor(kFill, kSet).ok());
    rig.recorder.clear();
    ASSERT_TRUE(rig.exchange.ExchangeColor(kFill, kSet).ok());
    EXPECT_EQ(rig.recorder.log().front(), "typed: application.StartSwitch(true)");
}

TEST(ExchangeFailure, WhenTheHostHasGoneTheNextExchangeCreatesTheApplicationAgain) {
    for (const Case& c : AllCases()) {
        const CleanRun clean = RunClean(c, true);
        for (std::size_t k = 1; k <= clean.steps.size(); ++k) {
            SCOPED_TRACE(std::string(c.scenario) + " " + c.button.name + " step " +
                         std::to_string(k));
            ExchangeRig rig;
            Prepare(rig, c.scenario);
            rig.recorder.failAt(static_cast<int>(k), u"the drawing application has gone away.",
                                true);
            const HostStatus status = rig.exchange.ExchangeColor(c.button.isFill, c.button.isSet);
            ASSERT_FALSE(status.ok());
            EXPECT_TRUE(status.failure().hostGone);
            EXPECT_FALSE(rig.exchange.holdsApplication());
            EXPECT_EQ(rig.host->liveObjectCount(), 0);

            rig.recorder.clear();
            EXPECT_TRUE(rig.exchange.ExchangeColor(c.button.isFill, c.button.isSet).ok());
            EXPECT_EQ(rig.recorder.log().front(),
                      "create: application.CreateObject(application class, application interface)");
        }
    }
}

TEST(ExchangeFailure, AHostThatIsDestroyedIsGoneAndAFreshOneIsReachedAgain) {
    ExchangeRig rig;
    Prepare(rig, "one");
    ASSERT_TRUE(rig.exchange.ExchangeColor(kFill, kGet).ok());

    rig.document = nullptr;
    rig.host.reset();  // the drawing application quits
    // The held application fails at once; it is obtained again within the
    // same exchange, and there is none to be had.
    rig.recorder.clear();
    ExchangeStatus status = rig.exchange.ExchangeColor(kFill, kGet);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(rig.recorder.log(),
              (std::vector<std::string>{
                  "typed: application.StartSwitch(true)",
                  "create: application.CreateObject(application class, application interface)"}));
    EXPECT_EQ(status.failure().step, (HostStep{u"application", u"CreateObject", Route::Creation}));
    EXPECT_EQ(status.failure().reason, u"the drawing application could not be reached.");
    EXPECT_FALSE(rig.exchange.holdsApplication());

    // It is started again: the next exchange reaches it.
    auto restarted = std::make_shared<DrawingHost>();
    restarted->newDocument(u"Drawing 2").addShape(UniformShape(RgbColor(1, 2, 3)));
    restarted->currentDocument()->selectAll();
    rig.standIn.attach(restarted);
    ASSERT_TRUE(rig.exchange.ExchangeColor(kFill, kGet).ok());
    EXPECT_EQ(rig.editor.view.components, (std::array<std::u16string, 3>{u"1", u"2", u"3"}));

    // Restarted between two exchanges: the very next click reaches the new one.
    auto again = std::make_shared<DrawingHost>();
    again->newDocument(u"Drawing 3").addShape(UniformShape(RgbColor(4, 5, 6)));
    again->currentDocument()->selectAll();
    rig.standIn.attach(again);
    restarted.reset();
    rig.recorder.clear();
    ASSERT_TRUE(rig.exchange.ExchangeColor(kFill, kGet).ok());
    EXPECT_EQ(rig.editor.view.components, (std::array<std::u16string, 3>{u"4", u"5", u"6"}));
    const std::vector<std::string> log = rig.recorder.log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
              (std::vector<std::string>{
                  "typed: application.StartSwitch(true)",
                  "create: application.CreateObject(application class, application interface)",
                  "typed: application.StartSwitch(true)"}));
}

TEST(ExchangeFailure, ASelectionThatGivesMoreShapesThanItCountedEndsTheSet) {
    ExchangeRig rig;
    const ShapeId first = rig.add(UniformShape(RgbColor(1, 1, 1)));
    const ShapeId late = rig.add(UniformShape(RgbColor(2, 2, 2)), false);
    rig.editor.show(10, 20, 30);
    // The user selects one more shape in the host while the exchange runs.
    rig.recorder.onEntry([&](std::size_t) {
        const auto& log = rig.recorder.log();
        if (!log.empty() && log.back().find("ShapeCount") != std::string::npos) {
            rig.document->addToSelection(late);
        }
    });
    const ExchangeStatus status = rig.exchange.ExchangeColor(kFill, kSet);
    rig.recorder.onEntry(nullptr);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().step, (HostStep{u"enumerator", u"Next", Route::Enumeration}));
    EXPECT_EQ(status.failure().reason, u"the selection gave more shapes than it counted.");
    // The counted shape was written; the one beyond the count was not.
    EXPECT_EQ(rig.shape(first).fill.color, RgbColor(10, 20, 30));
    EXPECT_EQ(rig.shape(late).fill.color, RgbColor(2, 2, 2));
}

TEST(ExchangeFailure, ARefusedBoxTextEndsTheSetBeforeTheHostIsWritten) {
    for (int box = 0; box < 3; ++box) {
        SCOPED_TRACE(box);
        ExchangeRig rig;
        Prepare(rig, "one");
        const std::vector<Shape> before = rig.document->shapes();
        rig.editor.view.components[box] = u"1 2";  // no box the editor keeps holds this
        const ExchangeStatus status = rig.exchange.ExchangeColor(kFill, kSet);
        ASSERT_FALSE(status.ok());
        const std::u16string names[] = {u"red box", u"green box", u"blue box"};
        EXPECT_EQ(status.failure().step, (HostStep{names[box], u"StrictInteger", Route::BoxText}));
        EXPECT_EQ(status.failure().reason,
                  u"the " + names[box] + u" does not hold a whole number.");
        EXPECT_EQ(rig.recorder.log().back(), "box: read txtC(" + std::to_string(box) + ")");
        EXPECT_EQ(rig.document->shapes(), before);
    }
}

}  // namespace
}  // namespace tintwick::test
