// The host process killed at each host step of each exchange in turn: the
// exchange stops at that very step as lost host, keeps what it wrote before,
// and the host's document holds exactly what the steps before it wrote.
#include <gtest/gtest.h>

#include "BusTestSupport.h"
#include "FakeExchangeEditor.h"
#include "RecordingHost.h"
#include "Scenarios.h"
#include "automation/HostReasons.h"
#include "bus/client/BusClassFactory.h"
#include "exchange/ColorExchange.h"
#include "standin/StandInClassFactory.h"

namespace tintwick::test {
namespace {

// isFill chooses between fill and outline, isSet between writing to the shapes and reading from
// them; both go straight to ExchangeColor.
struct Button {
    const char* name;
    bool isFill;
    bool isSet;
};
constexpr Button kButtons[] = {
    {"GetFill", true, false},
    {"GetOutline", false, false},
    {"SetFill", true, true},
    {"SetOutline", false, true},
};

// What one in-process run leaves behind. The clean run supplies the number of steps to sweep, the
// failing runs the state expected after each kill.
struct Seen {
    bool ok = false;
    std::int64_t steps = 0;
    std::array<std::u16string, 3> boxes;
    std::u16string hex;
    std::vector<std::string> shapes;
};

// The same exchange in-process, with step k (0: none) failing as lost host.
Seen InProcess(const char* scenario, const Button& button, int failAt) {
    auto host = std::make_shared<DrawingHost>();
    EXPECT_TRUE(BuildScenario(*host, scenario));
    StandInClassFactory standIn(host);
    Recorder recorder;
    RecordingClassFactory recording(standIn, recorder);
    if (failAt > 0) {
        // Uses the reason and the lost-host flag that the test expects from a killed process, so
        // both runs take the same failure path.
        recorder.failAt(failAt, std::u16string(kUnreachableReason), true);
    }
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(recording, editor);
    Seen seen;
    seen.ok = exchange.ExchangeColor(button.isFill, button.isSet).ok();
    seen.steps = exchange.lastStepCount();
    seen.boxes = editor.view.components;
    seen.hex = editor.view.hex;
    seen.shapes = ShapeLines(*host);
    return seen;
}

TEST(BusFaultSweepTest, HostKilledAtEachStepStopsTheExchangeAtThatStep) {
    const char* scenarios[] = {"nothing", "one", "three-models", "fountain-after-cmyk",
                               "outline-over-fountain"};
    int runs = 0;
    for (const char* scenario : scenarios) {
        for (const Button& button : kButtons) {
            // Its step count sets the range of k, so a step added to the exchange is swept without
            // any change here.
            const Seen clean = InProcess(scenario, button, 0);
            ASSERT_TRUE(clean.ok);
            // Counts from 1, because InProcess takes 0 to mean that no step fails.
            for (int k = 1; k <= clean.steps; ++k) {
                // Over the direct connection, and over the bus as with a host
                // that offers none.
                for (const bool direct : {true, false}) {
                    SCOPED_TRACE(std::string(scenario) + " " + button.name + " step " +
                                 std::to_string(k) + (direct ? " direct" : " bus"));
                    const Seen expected = InProcess(scenario, button, k);
                    // The failing step is itself counted and nothing runs after it, so failing at
                    // step 3 must give a count of 3.
                    ASSERT_EQ(expected.steps, k);
                    // Every run needs its own process, since each one ends with the host dead.
                    TestHostProcess host;
                    ASSERT_TRUE(
                        host.start({QStringLiteral("--scenario"), QString::fromLatin1(scenario),
                                    QStringLiteral("--die-at-call"), QString::number(k)}));
                    BusClassFactory factory;
                    factory.setDirectAllowed(direct);
                    FakeExchangeEditor editor;
                    editor.show(10, 20, 30);
                    ColorExchange exchange(factory, editor);
                    const HostStatus status = exchange.ExchangeColor(button.isFill, button.isSet);
                    ASSERT_FALSE(status.ok());
                    EXPECT_TRUE(status.failure().hostGone);
                    EXPECT_EQ(status.failure().reason, kUnreachableReason);
                    // Ties the two counts together: the host dies at its call k, and the exchange
                    // must see that as its own step k. If they drifted apart, the comparisons
                    // below would be between different moments.
                    EXPECT_EQ(exchange.lastStepCount(), k);
                    EXPECT_FALSE(exchange.holdsApplication());
                    EXPECT_EQ(editor.view.components, expected.boxes);
                    EXPECT_EQ(editor.view.hex, expected.hex);
                    // The state left by the dead host has to equal the in-process document where
                    // step k failed, so the fatal call itself must have changed nothing.
                    EXPECT_EQ(host.lastState(), expected.shapes);
                    ++runs;
                }
            }
        }
    }
    // Guards against a sweep that passes because it hardly ran. Five scenarios, four buttons and
    // two connections make 40 runs per step, so the total passes 200 only if exchanges average
    // more than five steps.
    EXPECT_GT(runs, 200);
}

}  // namespace
}  // namespace tintwick::test
