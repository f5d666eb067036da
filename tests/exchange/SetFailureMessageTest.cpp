// What the message of a Set that fails at each host step in turn says about
// the shapes: once the selection is counted and until the first write-back,
// no shape was changed, and the message says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExchangeCases.h"
#include "exchange/ExchangeFailureMessage.h"

namespace tintwick::test {
namespace {

std::u16string FirstLine(const std::u16string& message) {
    return message.substr(0, message.find(u'\n'));
}

TEST(SetFailureMessage, SaysNoShapeWasChangedFromTheCountToTheFirstWrite) {
    const std::u16string unchanged = u" No shape was changed.";
    for (const Case& c : AllCases()) {
        if (!c.button.isSet) {
            continue;
        }
        std::vector<RecordedStep> clean;
        {
            ExchangeRig rig;
            Prepare(rig, c.scenario);
            ASSERT_TRUE(rig.exchange.ExchangeColor(c.button.isFill, true).ok());
            clean = rig.recorder.steps();
        }
        bool counted = false;
        bool written = false;
        for (std::size_t k = 1; k <= clean.size(); ++k) {
            const RecordedStep& step = clean[k - 1];
            SCOPED_TRACE(std::string(c.scenario) + " " + c.button.name + " step " +
                         std::to_string(k) + " " + step.text());
            ExchangeRig rig;
            Prepare(rig, c.scenario);
            rig.recorder.failAt(static_cast<int>(k), u"the test refused this step.");
            const ExchangeStatus status = rig.exchange.ExchangeColor(c.button.isFill, true);
            ASSERT_FALSE(status.ok());
            const std::u16string line = FirstLine(ExchangeFailureMessage(
                c.button.isFill, true, status.failure(), rig.exchange.lastProgress()));

            // Before the count the exchange cannot know what is selected;
            // from the first write-back on, the message counts the shapes.
            EXPECT_EQ(line.ends_with(unchanged), counted && !written) << Narrow(line);
            counted = counted || step.operation == "ShapeCount";
            written = written || step.operation == "CopyAssign";
        }
        EXPECT_TRUE(counted);
    }
}

}  // namespace
}  // namespace tintwick::test
