#pragma once

#include <gtest/gtest.h>

#include "Buttons.h"
#include "FakeExchangeEditor.h"
#include "TestOffice.h"
#include "bus/client/BusClassFactory.h"
#include "exchange/ColorExchange.h"

namespace tintwick::test {

using Shape = Reference<css::drawing::XShape>;
using Fill = ShapeSpec::Fill;
using Line = ShapeSpec::Line;
using Form = ShapeSpec::Form;

// The test LibreOffice with a new drawing made current, the bridge on the
// bus, and Tintwick's exchange reaching it over the bus.
class OfficeExchangeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(TestOffice::instance().start());
        ASSERT_TRUE(bridge.start());
        document = TestOffice::instance().newDocument();
    }

    HostStatus press(bool isFill, bool isSet) { return exchange.ExchangeColor(isFill, isSet); }
    HostStatus press(const Button& button) { return press(button.isFill, button.isSet); }

    BridgeProcess bridge;
    Reference<css::frame::XModel> document;
    BusClassFactory factory;
    FakeExchangeEditor editor;
    ColorExchange exchange{factory, editor};
};

}  // namespace tintwick::test
