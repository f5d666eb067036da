/*
 * Runs one color exchange against a fresh in-process host and gathers what it left into a plain
 * value for comparison. InProcess() sets up host, editor and exchange; Finish() copies the status,
 * step count and boxes, while the shapes are filled in separately because they come from the host.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Buttons.h"
#include "FakeExchangeEditor.h"
#include "Scenarios.h"
#include "exchange/ColorExchange.h"
#include "standin/StandInClassFactory.h"

namespace tintwick::test {

// What an exchange left behind, for the tests that run the exchange over a
// transport and compare it with the in-process one.
struct Outcome {
    bool ok = false;
    std::u16string reason;
    bool hostGone = false;
    std::u16string failedOperation;
    std::int64_t steps = 0;
    std::array<std::u16string, 3> boxes;
    std::u16string hex;
    std::vector<std::string> shapes;
};

inline void Finish(Outcome& out, const ExchangeStatus& status, const ColorExchange& exchange,
                   const FakeExchangeEditor& editor) {
    out.ok = status.ok();
    // The failure fields keep their defaults on success, so two successful outcomes agree in them.
    if (!status) {
        out.reason = status.failure().reason;
        out.hostGone = status.failure().hostGone;
        out.failedOperation = status.failure().step.operation;
    }
    out.steps = exchange.lastStepCount();
    out.boxes = editor.view.components;
    out.hex = editor.view.hex;
}

inline Outcome InProcess(const char* scenario, Button button, bool rgbMode = true) {
    auto host = std::make_shared<DrawingHost>();
    EXPECT_TRUE(BuildScenario(*host, scenario));
    StandInClassFactory factory(host);
    FakeExchangeEditor editor;
    editor.show(10, 20, 30, rgbMode);
    ColorExchange exchange(factory, editor);
    Outcome out;
    // The exchange runs while the arguments are evaluated, so Finish() sees the step count and
    // boxes it left.
    Finish(out, exchange.ExchangeColor(button.isFill, button.isSet), exchange, editor);
    out.shapes = ShapeLines(*host);
    return out;
}

}  // namespace tintwick::test
