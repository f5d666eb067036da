// The colour exchange against a host in its own process, over its direct
// connection and over the session bus, checked against the same exchange run
// in-process on the same document; then the faults of the transport.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "BusTestSupport.h"
#include "ExchangeOutcome.h"
#include "FakeExchangeEditor.h"
#include "Scenarios.h"
#include "automation/HostReasons.h"
#include "bus/client/BusClassFactory.h"
#include "bus/client/BusReleaseQueue.h"
#include "exchange/ColorExchange.h"
#include "standin/StandInClassFactory.h"

namespace tintwick::test {
namespace {

// A shape line's numbers: fill kind, model, four components, outline kind,
// model, four components.
std::vector<int> Numbers(const std::string& line) {
    // Reading stops at the first token that is not an integer or at the end of the line. A line
    // with less on it gives a shorter vector, so callers that index the result or take its first
    // six values rely on a full shape line.
    std::vector<int> values;
    std::istringstream in(line);
    for (int v = 0; in >> v;) {
        values.push_back(v);
    }
    return values;
}

class BusExchangeTest : public ::testing::Test {
  protected:
    // Fatal assertions need a function returning void, so the result is checked here and not
    // handed back. A failed start ends this helper, not the test that called it.
    void startHost(const QStringList& arguments) { ASSERT_TRUE(host.start(arguments)); }

    // Presses one button and gathers the result in the same form InProcess gives, so that the two
    // can be compared field by field. The exchange has already run when the body of Finish begins.
    Outcome overBus(ColorExchange& exchange, FakeExchangeEditor& editor, Button button) {
        Outcome out;
        Finish(out, exchange.ExchangeColor(button.isFill, button.isSet), exchange, editor);
        // The shapes are asked of the host process itself, so they are left unset once it is no
        // longer running.
        if (host.running()) {
            out.shapes = HostShapes();
        }
        return out;
    }

    // Belongs to the fixture, so it outlives the factory, editor and exchange that a test body
    // declares: unless a test stops the host, their destructors run before the host's.
    TestHostProcess host;
};

// Each button makes 20 runs: five scenarios, two display modes and two connections. The in-process
// result is the reference, so a change to the exchange rules needs no new expected values here.
TEST_F(BusExchangeTest, EveryButtonOverEveryScenarioMatchesTheInProcessHost) {
    const char* scenarios[] = {"nothing", "one", "three-models", "fountain-after-cmyk",
                               "outline-over-fountain"};
    for (const char* scenario : scenarios) {
        for (bool rgbMode : {true, false}) {
            for (const Button& button : kButtons) {
                for (const bool direct : {true, false}) {
                    SCOPED_TRACE(std::string(scenario) + " " + button.name +
                                 (rgbMode ? " rgb" : " hex") + (direct ? " direct" : " bus"));
                    const Outcome expected = InProcess(scenario, button, rgbMode);
                    // A fresh host for each combination, because a Set changes the document and
                    // would spoil the starting point of the next run.
                    startHost({QStringLiteral("--scenario"), QString::fromLatin1(scenario)});
                    BusClassFactory factory;
                    // Has to come before the exchange, whose first step already makes the
                    // connection.
                    factory.setDirectAllowed(direct);
                    FakeExchangeEditor editor;
                    editor.show(10, 20, 30, rgbMode);
                    ColorExchange exchange(factory, editor);
                    const Outcome got = overBus(exchange, editor, button);
                    // Without this check a direct run that had quietly gone over the bus would
                    // still pass, as both routes must give the same outcome.
                    EXPECT_EQ(factory.lastDirect(), direct);
                    EXPECT_EQ(got.ok, expected.ok) << Narrow(got.reason);
                    EXPECT_EQ(got.steps, expected.steps);
                    EXPECT_EQ(got.boxes, expected.boxes);
                    EXPECT_EQ(got.hex, expected.hex);
                    EXPECT_EQ(got.shapes, expected.shapes);
                    // Stopped while the exchange is still in scope, so in each round the exchange
                    // and its factory are destroyed with their host already gone.
                    host.stop();
                }
            }
        }
    }
}

// Sets one RGB colour on three shapes whose fills start in different models, and checks what each
// fill ends as.
TEST_F(BusExchangeTest, SetFillOverModels523KeepsEachModelInTheHostAndLeavesTheEditor) {
    startHost({QStringLiteral("--scenario"), QStringLiteral("three-models")});
    BusClassFactory factory;
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    // Copies, not references, so they keep what the editor showed before the Set.
    const auto boxesBefore = editor.view.components;
    const auto hexBefore = editor.view.hex;
    ColorExchange exchange(factory, editor);
    ASSERT_TRUE(exchange.ExchangeColor(kFill, kSet).ok());
    EXPECT_EQ(editor.view.components, boxesBefore);
    EXPECT_EQ(editor.view.hex, hexBefore);

    const std::vector<std::string> shapes = HostShapes();
    // Fatal, because the lines below index shapes 0 to 2.
    ASSERT_EQ(shapes.size(), 3u);
    // Worked out with the conversion function, so the expected components follow its rounding
    // instead of being copied in by hand.
    const HostColor cmyk = *ConvertFromRgb({10, 20, 30}, kModelCmyk);
    // The first six numbers are the new fill: kind 1, model 5, components 10, 20, 30 and 0. The
    // last six are the outline, which a fill Set must not touch.
    EXPECT_EQ(Numbers(shapes[0]), (std::vector<int>{1, 5, 10, 20, 30, 0, 1, 12, 500, 0, 0, 0}));
    const std::vector<int> second = Numbers(shapes[1]);
    // Compares the fill half alone; the outline numbers from index 6 on are left out.
    EXPECT_EQ(std::vector<int>(second.begin(), second.begin() + 6),
              (std::vector<int>{1, kModelCmyk, cmyk.components[0], cmyk.components[1],
                                cmyk.components[2], cmyk.components[3]}));
    // Code 3 has no conversion back: the shape ends in RGB.
    const std::vector<int> third = Numbers(shapes[2]);
    EXPECT_EQ(std::vector<int>(third.begin(), third.begin() + 6),
              (std::vector<int>{1, 5, 10, 20, 30, 0}));
}

// The result for the second shape depends on the one before it: although the editor shows RGB, its
// fill ends uniform and in kModelCmyk. Changing the order in which shapes are visited would change
// this outcome.
TEST_F(BusExchangeTest, NonUniformFillAfterModel2IsWrittenInModel2) {
    startHost({QStringLiteral("--scenario"), QStringLiteral("fountain-after-cmyk")});
    BusClassFactory factory;
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    ASSERT_TRUE(exchange.ExchangeColor(kFill, kSet).ok());
    const std::vector<std::string> shapes = HostShapes();
    ASSERT_EQ(shapes.size(), 2u);
    const std::vector<int> second = Numbers(shapes[1]);
    EXPECT_EQ(second[0], kFillUniform);
    EXPECT_EQ(second[1], kModelCmyk);
}

TEST_F(BusExchangeTest, GetFillAndOutlineAndNothingSelected) {
    struct Row {
        const char* scenario;
        Button button;
        std::array<std::u16string, 3> boxes;
    };
    // The filled shape's colour is given in CMYK, so the expected boxes come from the same screen
    // conversion and not from rounded literals.
    const Rgb orange = *ScreenRgb(Color(kModelCmyk, 0, 50, 100, 0));
    const auto text = [](int v) { return Widen(std::to_string(v)); };
    // With nothing selected the boxes drop from 10, 20, 30 to zeros and the exchange still
    // succeeds. This holds for a Set too, although a Set over selected shapes leaves the boxes
    // alone.
    const Row rows[] = {
        {"one", kGetFill, {text(orange.red), text(orange.green), text(orange.blue)}},
        {"one", kGetOutline, {u"0", u"0", u"255"}},
        {"nothing", kGetFill, {u"0", u"0", u"0"}},
        {"nothing", kSetOutline, {u"0", u"0", u"0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.scenario) + " " + row.button.name);
        startHost({QStringLiteral("--scenario"), QString::fromLatin1(row.scenario)});
        // Read before the exchange, as the reference for the check that a Get writes nothing to
        // the document.
        const std::vector<std::string> before = HostShapes();
        BusClassFactory factory;
        FakeExchangeEditor editor;
        editor.show(10, 20, 30);
        ColorExchange exchange(factory, editor);
        ASSERT_TRUE(exchange.ExchangeColor(row.button.isFill, row.button.isSet).ok());
        EXPECT_EQ(editor.view.components, row.boxes);
        if (!row.button.isSet) {
            EXPECT_EQ(HostShapes(), before);
        }
        host.stop();
    }
}

TEST_F(BusExchangeTest, NoHostNoBusOrNoSessionAtAllFailsSayingSo) {
    // A host from an earlier test may still own the names for a moment, and the first row would
    // then reach it instead of failing.
    ASSERT_TRUE(WaitForNamesFree());
    QTemporaryDir emptyRuntime;
    struct Row {
        const char* what;
        const char* address;  // null: unset
        const char* runtime;  // null: unset
        std::u16string reason;
    };
    // The last row keeps a bare pointer into this string, so it has to be a named variable that
    // outlives the rows.
    const std::string runtime = emptyRuntime.path().toStdString();
    // The first row uses the real bus address and so needs the variable to be set where the tests
    // run. Unset, it would be the same case as the third row, which expects another reason.
    const Row rows[] = {
        {"nobody owns the names", std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr,
         std::u16string(kUnreachableReason)},
        {"the bus is not there", "unix:path=/nonexistent/tintwick-bus", nullptr,
         std::u16string(kUnreachableReason)},
        {"no session bus", nullptr, nullptr, std::u16string(kNoSessionBusReason)},
        {"a runtime folder without a bus", nullptr, runtime.c_str(),
         std::u16string(kNoSessionBusReason)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Copied before the variable is changed: the first row's pointer comes from getenv, and
        // setting the environment may invalidate it.
        const std::string address = row.address ? row.address : "";
        ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", row.address ? address.c_str() : nullptr);
        ScopedEnvironment folder("XDG_RUNTIME_DIR", row.runtime);
        // Created inside the changed environment and destroyed before it is restored, so the whole
        // life of the client falls under this row's settings.
        BusClassFactory factory;
        FakeExchangeEditor editor;
        editor.show(10, 20, 30);
        ColorExchange exchange(factory, editor);
        const ExchangeStatus status = exchange.ExchangeColor(kFill, kGet);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().reason, row.reason);
        // The failure must come at the very first step, so no application is held and the boxes
        // still show 10, 20, 30.
        EXPECT_EQ(status.failure().step.operation, u"CreateObject");
        EXPECT_FALSE(exchange.holdsApplication());
        EXPECT_EQ(editor.view.components, (std::array<std::u16string, 3>{u"10", u"20", u"30"}));
    }
}

TEST_F(BusExchangeTest, HostKilledDuringASetStopsThereAndTheNextHostServes) {
    constexpr int kShapes = 20;
    // The host dies on the eighth CopyAssign, so seven shapes have been written by then.
    constexpr int kDiesAt = 8;
    startHost({QStringLiteral("--scenario"), QStringLiteral("many:20"), QStringLiteral("--die-on"),
               QStringLiteral("CopyAssign:%1").arg(kDiesAt)});
    const std::vector<std::string> before = HostShapes();
    BusClassFactory factory;
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    const ExchangeStatus status = exchange.ExchangeColor(kFill, kSet);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.failure().hostGone);
    EXPECT_EQ(status.failure().reason, kUnreachableReason);
    EXPECT_EQ(status.failure().step.operation, u"CopyAssign");
    // Letting go of the dead application object is what allows the same exchange to obtain a new
    // one further down.
    EXPECT_FALSE(exchange.holdsApplication());
    EXPECT_EQ(editor.view.components, (std::array<std::u16string, 3>{u"10", u"20", u"30"}));

    // The shapes written before the host died keep their new colour; the
    // rest are as they were.
    const std::vector<std::string> died = host.lastState();
    ASSERT_EQ(died.size(), std::size_t(kShapes));
    const Outcome complete = InProcess("many:20", kSetFill);
    for (int i = 0; i < kShapes; ++i) {
        SCOPED_TRACE(i);
        // Indexes 0 to 6 carry the new colour. Index 7, whose write was being served when the host
        // died, counts as not written, like 8 to 19.
        EXPECT_EQ(died[i], i < kDiesAt - 1 ? complete.shapes[i] : before[i]);
    }

    // A host that comes back serves the very next exchange.
    host.stop();
    startHost({QStringLiteral("--scenario"), QStringLiteral("many:20")});
    ASSERT_TRUE(exchange.ExchangeColor(kFill, kSet).ok());
    EXPECT_EQ(HostShapes(), complete.shapes);
}

TEST_F(BusExchangeTest, HostReplacedBetweenExchangesIsObtainedAgain) {
    startHost({QStringLiteral("--scenario"), QStringLiteral("one")});
    BusClassFactory factory;
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    // Leaves the exchange holding an application object of the first host, which the restart below
    // turns stale.
    ASSERT_TRUE(exchange.ExchangeColor(kOutline, kGet).ok());
    host.stop();
    startHost({QStringLiteral("--scenario"), QStringLiteral("one")});
    // The held application object belonged to the host that left: the very
    // next exchange finds it gone at its first step and reaches the new host.
    EXPECT_TRUE(exchange.ExchangeColor(kOutline, kGet).ok());
    EXPECT_TRUE(exchange.holdsApplication());
}

TEST_F(BusExchangeTest, HungHostFailsTheStepAfterTheTimeout) {
    constexpr int kTimeoutMs = 400;
    startHost({QStringLiteral("--scenario"), QStringLiteral("one"), QStringLiteral("--hang-on"),
               QStringLiteral("ShapeCount:1")});
    BusClassFactory factory(kTimeoutMs);
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    QElapsedTimer clock;
    clock.start();
    const ExchangeStatus status = exchange.ExchangeColor(kFill, kGet);
    const qint64 elapsed = clock.elapsed();
    ASSERT_FALSE(status.ok());
    // A host that is silent is not a host that is lost: a timeout has its own reason and must not
    // be reported as hostGone.
    EXPECT_FALSE(status.failure().hostGone);
    EXPECT_EQ(status.failure().step.operation, u"ShapeCount");
    EXPECT_EQ(status.failure().reason,
              u"the drawing application did not answer \"ShapeCount\" in time.");
    // The call came back: bounded by the timeout, not by the host.
    EXPECT_LT(elapsed, 10 * kTimeoutMs);
    EXPECT_EQ(editor.view.components, (std::array<std::u16string, 3>{u"10", u"20", u"30"}));
}

TEST_F(BusExchangeTest, NoObjectLeftInTheHostAfterAThousandExchanges) {
    startHost({QStringLiteral("--scenario"), QStringLiteral("three-models")});
    {
        // The inner block destroys the exchange and the factory before the last count, which
        // expects zero objects.
        BusClassFactory factory;
        FakeExchangeEditor editor;
        editor.show(10, 20, 30);
        ColorExchange exchange(factory, editor);
        for (int i = 0; i < 1000; ++i) {
            // Takes the four buttons in turn, 250 times each, so Gets and Sets of both fill and
            // outline are covered.
            const Button& button = kButtons[i % 4];
            ASSERT_TRUE(exchange.ExchangeColor(button.isFill, button.isSet).ok()) << i;
        }
        // Back in the event loop the releases go out; then only the held
        // application object is left.
        const HostCounts counts = HostDiagnosticsOnceAt(1, 1);
        EXPECT_EQ(counts.exported, 1);
        EXPECT_EQ(counts.live, 1);
    }
    // Released with the exchange.
    const HostCounts counts = HostDiagnosticsOnceAt(0, 0);
    EXPECT_EQ(counts.exported, 0);
    EXPECT_EQ(counts.live, 0);
}

TEST_F(BusExchangeTest, ALongSetReleasesAsItGoes) {
    startHost({QStringLiteral("--scenario"), QStringLiteral("many:300")});
    BusClassFactory factory;
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    ASSERT_TRUE(exchange.ExchangeColor(kFill, kSet).ok());
    // Without going back to the event loop: only the last batch is waiting.
    const HostCounts counts = HostDiagnostics();
    // More than one object shows that releases really are still waiting. The upper bound is one
    // full batch plus the held application, far from what 300 shapes would pile up if releases
    // waited for the event loop.
    EXPECT_GT(counts.exported, 1);
    EXPECT_LE(counts.exported, BusReleaseQueue::kMaxWaiting + 1);
}

TEST_F(BusExchangeTest, AClientThatLeavesFreesEverythingItHeld) {
    startHost({QStringLiteral("--scenario"), QStringLiteral("three-models")});
    // Its direct connection closes, or its name leaves the bus.
    for (const char* path : {"direct", "bus"}) {
        SCOPED_TRACE(path);
        QProcess client;
        client.start(QStringLiteral(TINTWICK_BUS_TEST_CLIENT), {QString::fromLatin1(path)});
        ASSERT_TRUE(client.waitForReadyRead(10000));
        // The client prints this line once it has its objects; counting any earlier could find
        // fewer than the two expected.
        ASSERT_EQ(client.readLine().trimmed(), "HOLDING");
        EXPECT_EQ(HostDiagnostics().exported, 2);
        // Gone without releasing anything.
        client.kill();
        ASSERT_TRUE(client.waitForFinished(5000));
        // The host learns of the departure some time after the process has ended, so the counts
        // are awaited and not read once.
        const HostCounts counts = HostDiagnosticsOnceAt(0, 0);
        EXPECT_EQ(counts.exported, 0);
        EXPECT_EQ(counts.live, 0);
    }
}

}  // namespace
}  // namespace tintwick::test
