// A Set's undo step belongs to LibreOffice: Undo and Redo in the document
// work after the bridge that made the step has stopped, been killed, or been
// followed by another one. Undo and Redo are called by this test's own UNO
// connection, never by the bridge.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFramesSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include "BusTestSupport.h"
#include "FakeExchangeEditor.h"
#include "RecordingHost.h"
#include "TestOffice.h"
#include "bus/client/BusClassFactory.h"
#include "exchange/ColorExchange.h"
#include "libreoffice/OfficeText.h"
#include "officeextension/ControllerLock.h"

namespace tintwick::test {
namespace {

using css::uno::UNO_QUERY_THROW;
using Shape = Reference<css::drawing::XShape>;
using Fill = ShapeSpec::Fill;
using Line = ShapeSpec::Line;
using Form = ShapeSpec::Form;

std::vector<ShapeLook> LooksOf(const std::vector<Shape>& shapes) {
    std::vector<ShapeLook> looks;
    for (const Shape& shape : shapes) {
        looks.push_back(LookOf(shape));
    }
    return looks;
}

std::vector<std::string> TitlesOf(const Reference<css::document::XUndoManager>& undo) {
    std::vector<std::string> titles;
    const css::uno::Sequence<OUString> all = undo->getAllUndoActionTitles();
    for (sal_Int32 i = 0; i < all.getLength(); ++i) {
        titles.push_back(Narrow(Utf16(all[i])));
    }
    return titles;
}

// One click of Set Fill or Set Outline in a window showing the colour, by a
// Tintwick of its own that is gone afterwards.
HostStatus SetThroughTheBridge(bool isFill, int red, int green, int blue) {
    BusClassFactory factory;
    FakeExchangeEditor editor;
    ColorExchange exchange{factory, editor};
    editor.show(red, green, blue);
    return exchange.ExchangeColor(isFill, true);
}

TEST(OfficeUndo, UndoAndRedoOutliveTheBridgeThatMadeTheStep) {
    ASSERT_TRUE(TestOffice::instance().start());
    struct Row {
        const char* name;
        void (*end)(BridgeProcess&);
    };
    const Row rows[] = {
        {"stopped", [](BridgeProcess& bridge) { bridge.stop(); }},
        {"killed", [](BridgeProcess& bridge) { bridge.kill(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Reference<css::frame::XModel> document = TestOffice::instance().newDocument();
        const std::vector<Shape> shapes = {
            AddShape(document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233}),
            AddShape(document, {Form::Ellipse, Fill::Gradient, 0x445566, Line::None, 0x778899}),
            AddShape(document, {Form::Rectangle, Fill::None, 0xABCDEF, Line::Dash, 0x010203}),
        };
        Select(document, shapes);
        const Reference<css::document::XUndoManager> undo =
            Reference<css::document::XUndoManagerSupplier>(document, UNO_QUERY_THROW)
                ->getUndoManager();
        undo->clear();
        const std::vector<ShapeLook> original = LooksOf(shapes);

        // The fill set by one bridge, the outline by the next one, each ended
        // the same way after its Set.
        const auto setByABridge = [&](bool isFill, int red, int green, int blue) {
            BridgeProcess bridge;
            EXPECT_TRUE(bridge.start());
            const HostStatus status = SetThroughTheBridge(isFill, red, green, blue);
            EXPECT_TRUE(status.ok()) << Narrow(status.failure().reason);
            row.end(bridge);
            return LooksOf(shapes);
        };
        const std::vector<ShapeLook> filled = setByABridge(true, 10, 20, 30);
        const std::vector<ShapeLook> outlined = setByABridge(false, 200, 100, 50);
        for (const ShapeLook& look : filled) {
            EXPECT_EQ(look.fillColor, 0x0A141E) << Describe(look);
        }
        for (const ShapeLook& look : outlined) {
            EXPECT_EQ(look.lineColor, 0xC86432) << Describe(look);
        }

        EXPECT_EQ(TitlesOf(undo),
                  (std::vector<std::string>{"Set outline color", "Set fill color"}));
        undo->undo();
        EXPECT_EQ(LooksOf(shapes), filled);
        EXPECT_EQ(Narrow(Utf16(undo->getCurrentUndoActionTitle())), "Set fill color");
        undo->undo();
        EXPECT_EQ(LooksOf(shapes), original);
        EXPECT_FALSE(undo->isUndoPossible());
        undo->redo();
        EXPECT_EQ(LooksOf(shapes), filled);
        undo->redo();
        EXPECT_EQ(LooksOf(shapes), outlined);
    }
}

// Twelve rectangles in a new drawing, all selected, their undo list empty.
struct Drawing {
    Drawing() {
        for (int i = 0; i < 12; ++i) {
            shapes.push_back(AddShape(
                document, {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233}));
        }
        Select(document, shapes);
        undo->clear();
    }
    Reference<css::frame::XModel> document = TestOffice::instance().newDocument();
    Reference<css::document::XUndoManager> undo =
        Reference<css::document::XUndoManagerSupplier>(document, UNO_QUERY_THROW)->getUndoManager();
    std::vector<Shape> shapes;

    void expectFills(std::int32_t colour) const {
        for (const ShapeLook& look : LooksOf(shapes)) {
            EXPECT_EQ(look.fillColor, colour) << Describe(look);
        }
    }
};

// A Set of Fill 10, 20, 30 through the bridge, with `then(n)` run right
// after its n-th step named `operation` (CopyAssign: a shape's colour written).
HostStatus SetWith(const std::function<void(int)>& then,
                   std::string_view operation = "CopyAssign") {
    BusClassFactory factory;
    Recorder recorder;
    RecordingClassFactory recording(factory, recorder);
    FakeExchangeEditor editor;
    ColorExchange exchange(recording, editor);
    int done = 0;
    recorder.onEntry([&](std::size_t) {
        // Runs before the next step is logged: the last one logged is done.
        const std::vector<RecordedStep>& steps = recorder.steps();
        if (!steps.empty() && steps.back().operation == operation) {
            then(++done);
        }
    });
    editor.show(10, 20, 30);
    return exchange.ExchangeColor(true, true);
}

TEST(OfficeUndo, ABridgeKilledDuringASetLeavesAStepForWhatItWrote) {
    ASSERT_TRUE(TestOffice::instance().start());
    Drawing drawing;
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start());
    std::vector<ShapeLook> atKill;
    const HostStatus status = SetWith([&](int written) {
        if (written == 5) {
            atKill = LooksOf(drawing.shapes);
            bridge.kill();
        }
    });
    ASSERT_FALSE(status.ok());
    ASSERT_EQ(atKill.size(), drawing.shapes.size());
    EXPECT_EQ(atKill[4].fillColor, 0x0A141E);
    EXPECT_EQ(atKill[5].fillColor, 0x3366CC);
    EXPECT_EQ(TitlesOf(drawing.undo), std::vector<std::string>{"Set fill color"});
    drawing.undo->undo();
    drawing.expectFills(0x3366CC);
}

// Whether the document's controllers are unlocked within `limit`, while
// this program runs its event loop, as Tintwick does after a click (and
// gives the objects of the exchange back then).
bool UnlockedWithin(const Reference<css::frame::XModel>& document,
                    std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (document->hasControllersLocked() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !document->hasControllersLocked();
}

// The drawing's controllers are locked while a Set writes, so that
// LibreOffice does not update what shows the selection after every write,
// and unlocked however the Set ends: by itself, with the bridge killed
// midway (well before the lock's own time limit), or with the bridge stopped
// midway (at that limit).
TEST(OfficeUndo, ASetLocksTheControllersOnlyWhileItWrites) {
    ASSERT_TRUE(TestOffice::instance().start());
    struct Row {
        const char* name;
        void (*midway)(BridgeProcess&, const Reference<css::frame::XModel>&);
        bool completes;
    };
    const Row rows[] = {
        {"left alone", [](BridgeProcess&, const Reference<css::frame::XModel>&) {}, true},
        {"bridge killed",
         [](BridgeProcess& bridge, const Reference<css::frame::XModel>& document) {
             bridge.kill();
             EXPECT_TRUE(UnlockedWithin(document, std::chrono::milliseconds(1500)));
         },
         false},
        {"bridge stopped",
         [](BridgeProcess& bridge, const Reference<css::frame::XModel>& document) {
             bridge.freeze();
             EXPECT_TRUE(UnlockedWithin(document, std::chrono::seconds(6)));
             bridge.thaw();
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Drawing drawing;
        BridgeProcess bridge;
        ASSERT_TRUE(bridge.start());
        bool lockedMidway = false;
        const HostStatus status = SetWith([&](int written) {
            if (written == 5) {
                lockedMidway = drawing.document->hasControllersLocked();
                row.midway(bridge, drawing.document);
            }
        });
        EXPECT_TRUE(lockedMidway);
        EXPECT_EQ(status.ok(), row.completes);
        EXPECT_TRUE(UnlockedWithin(drawing.document, std::chrono::milliseconds(500)));
        if (row.completes) {
            drawing.expectFills(0x0A141E);
        }
        // The lock's last write, which has the page's views follow, is no
        // step of its own.
        EXPECT_EQ(TitlesOf(drawing.undo), std::vector<std::string>{"Set fill color"});
    }
}

// A Set that writes for longer than the lock's time alone keeps the
// controllers locked while changes keep coming, and lets go at its end.
TEST(OfficeUndo, ALongSetStaysLockedWhileItWrites) {
    ASSERT_TRUE(TestOffice::instance().start());
    Drawing drawing;
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start());
    const auto started = std::chrono::steady_clock::now();
    bool lockedAtTheEnd = false;
    const HostStatus status = SetWith([&](int written) {
        // 11 pauses of 350 ms: the last shape comes after about 3.9 s.
        if (written < 12) {
            std::this_thread::sleep_for(std::chrono::milliseconds(350));
        } else {
            lockedAtTheEnd = drawing.document->hasControllersLocked();
        }
    });
    ASSERT_TRUE(status.ok()) << Narrow(status.failure().reason);
    EXPECT_GT(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(ControllerLock::kLongestMs + 500));
    EXPECT_TRUE(lockedAtTheEnd);
    EXPECT_TRUE(UnlockedWithin(drawing.document, std::chrono::milliseconds(500)));
    drawing.expectFills(0x0A141E);
}

// LibreOffice stopped (SIGSTOP) as a Set writes holds the bridge up, which
// waits for it as for any call; Tintwick gives up on the step in the time
// any call may take. Once LibreOffice goes on, the change it was handed
// lands in the Set's step, the next click works, and both Sets undo.
TEST(OfficeUndo, LibreOfficeStoppedDuringASetGoesOnFromWhereItStood) {
    ASSERT_TRUE(TestOffice::instance().start());
    Drawing drawing;
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start());
    const auto started = std::chrono::steady_clock::now();
    const HostStatus status = SetWith([&](int written) {
        if (written == 5) {
            TestOffice::instance().freeze();
        }
    });
    const auto waited = std::chrono::steady_clock::now() - started;
    TestOffice::instance().thaw();
    ASSERT_FALSE(status.ok());
    EXPECT_LT(waited, std::chrono::seconds(8));
    const std::vector<ShapeLook> looks = LooksOf(drawing.shapes);
    for (std::size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(looks[i].fillColor, i < 6 ? 0x0A141E : 0x3366CC) << "shape " << i;
    }
    const HostStatus next = SetThroughTheBridge(true, 200, 100, 50);
    ASSERT_TRUE(next.ok()) << Narrow(next.failure().reason);
    drawing.expectFills(0xC86432);
    EXPECT_EQ(TitlesOf(drawing.undo),
              (std::vector<std::string>{"Set fill color", "Set fill color"}));
    drawing.undo->undo();
    drawing.undo->undo();
    drawing.expectFills(0x3366CC);
}

TEST(OfficeUndo, AnUndoDuringASetLeavesTheRestOfTheSetToANewStep) {
    ASSERT_TRUE(TestOffice::instance().start());
    Drawing drawing;
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start());
    const HostStatus status = SetWith([&](int written) {
        if (written == 4) {
            drawing.undo->undo();
        }
    });
    ASSERT_TRUE(status.ok()) << Narrow(status.failure().reason);
    const std::vector<ShapeLook> looks = LooksOf(drawing.shapes);
    for (std::size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(looks[i].fillColor, i < 4 ? 0x3366CC : 0x0A141E) << "shape " << i;
    }
    EXPECT_EQ(TitlesOf(drawing.undo), std::vector<std::string>{"Set fill color"});
    drawing.undo->undo();
    drawing.expectFills(0x3366CC);
}

// A document closed during a Set is no sign of LibreOffice gone: another
// one leaves the Set alone; the Set's own one, closed before it writes, ends
// it with a message that says so.
TEST(OfficeUndo, ADocumentClosedDuringASetIsThatDocumentsBusiness) {
    ASSERT_TRUE(TestOffice::instance().start());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start());
    struct Row {
        const char* name;
        bool own;
        const char* after;
        int count;
    };
    for (const Row row : {Row{"another document", false, "CopyAssign", 3},
                          Row{"the Set's own document", true, "CurrentDocument", 1}}) {
        SCOPED_TRACE(row.name);
        Drawing drawing;
        const Reference<css::frame::XDesktop2>& desktop =
            TestOffice::instance().connection().desktop();
        const Reference<css::util::XCloseable> other(
            desktop->loadComponentFromURL("private:factory/sdraw", "_blank", 0, {}),
            UNO_QUERY_THROW);
        const Reference<css::frame::XFrame> frame =
            drawing.document->getCurrentController()->getFrame();
        Reference<css::frame::XFramesSupplier>(desktop, UNO_QUERY_THROW)->setActiveFrame(frame);
        frame->activate();
        const Reference<css::util::XCloseable> closed =
            row.own ? Reference<css::util::XCloseable>(drawing.document, UNO_QUERY_THROW) : other;

        const HostStatus status = SetWith(
            [&](int done) {
                if (done == row.count) {
                    closed->close(true);
                }
            },
            row.after);
        if (row.own) {
            ASSERT_FALSE(status.ok());
            EXPECT_FALSE(status.failure().hostGone);
            EXPECT_EQ(Narrow(status.failure().reason), "the LibreOffice document was closed.");
        } else {
            ASSERT_TRUE(status.ok()) << Narrow(status.failure().reason);
            drawing.expectFills(0x0A141E);
            EXPECT_EQ(TitlesOf(drawing.undo), std::vector<std::string>{"Set fill color"});
        }
    }
}

}  // namespace
}  // namespace tintwick::test
