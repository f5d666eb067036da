/*
 * Runs the start-up step against a window that writes down its calls as text, then compares the
 * list. RunLoad sets the caption and the on-top state first, then applies the options in the order
 * given. The first argument it does not accept brings up the usage message, closes the window and
 * makes it return false; what was applied before that stays applied.
 */
#include "startup/Startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingStartupWindow.h"
#include "TestText.h"

namespace tintwick {
namespace {

using test::RecordingStartupWindow;

using Calls = std::vector<std::string>;
const Calls kUsage = {"usage Command Line Options", "close"};

Calls Join(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct LoadCase {
    std::u16string_view commandLine;
    Calls options;  // the calls after the caption and SetOnTop
};

TEST(RunLoad, AppliesTheOptionsInOrder) {
    // The recording window's default factors are 15 across and 12 down, so /x=1.5 gives 22.5 and
    // /y=-20 gives -240. Text after a number is ignored, and a value without a number counts as 0.
    // Halves round to the even neighbour: 2.5 and 1.5 both give layout 2, while 32767.5 would
    // become 32768 and so falls back to 1. For /ontop, zero toggles and a nonzero number does
    // nothing.
    const LoadCase cases[] = {
        {u"", {}},
        {u"\"\" \t", {}},
        {u"/x=100 /y=50", {"left 1500", "top 600"}},
        {u"/X=100 /Y=50", {"left 1500", "top 600"}},
        {u"/x=100abc", {"left 1500"}},
        {u"/x=5=7", {"left 75"}},
        {u"/x=abc", {"left 0"}},
        {u"/x=", {"left 0"}},
        {u"/x=1.5 /y=-20", {"left 22.5", "top -240"}},
        {u"/x=10 /x=20", {"left 150", "left 300"}},
        {u"/x=\" 1 0\"", {"left 150"}},
        // Too large for a double, or for a float once in twips: limited.
        {u"/x=1e999 /y=-1e999", {"left inf", "top -inf"}},
        {u"/x=1e38", {"left inf"}},
        {u"/LaYoUt=2", {"ApplyLayout 2"}},
        {u"/layout=3", {"ApplyLayout 3"}},
        {u"/layout=2.5 /layout=1.5 /layout=3.5",
         {"ApplyLayout 2", "ApplyLayout 2", "ApplyLayout 4"}},
        {u"/layout=0 /layout=4 /layout=-2", {"ApplyLayout 0", "ApplyLayout 4", "ApplyLayout -2"}},
        {u"/layout=abc /layout=", {"ApplyLayout 0", "ApplyLayout 0"}},
        {u"/layout=32767 /layout=-32768.5", {"ApplyLayout 32767", "ApplyLayout -32768"}},
        // Outside the 16-bit range or beyond the double range: the first layout.
        {u"/layout=99999 /layout=32767.5 /layout=1e999",
         {"ApplyLayout 1", "ApplyLayout 1", "ApplyLayout 1"}},
        {u"/ontop=0", {"ToggleOnTop"}},
        {u"/ontop=0 /ontop=0", {"ToggleOnTop", "ToggleOnTop"}},
        {u"/ontop=off", {"ToggleOnTop"}},
        {u"/ontop=", {"ToggleOnTop"}},
        {u"/ontop=-0 /ontop=&h0 /OnTop=0.0", {"ToggleOnTop", "ToggleOnTop", "ToggleOnTop"}},
        {u"/ontop=1 /ontop=0.001 /ontop=1e999", {}},
        {u"/x=5\t\"/y=7\" /layout=\"2\"", {"left 75", "top 84", "ApplyLayout 2"}},
        // Anything else: the usage message, and nothing after it.
        {u"/foo", kUsage},
        {u"/x=5 /foo /y=7", Join({"left 75"}, kUsage)},
        {u"/foo /bar", kUsage},
        {u"=5", kUsage},
        {u"/x=1 =", Join({"left 15"}, kUsage)},
        {u"x=5", kUsage},
        {u"/x =5", kUsage},
        {u"/xx=5", kUsage},
        // A known key without its value.
        {u"/layout", kUsage},
        {u"/x /y=7", kUsage},
        {u"/ontop", kUsage},
        // Not an ASCII capital: not lower-cased.
        {u"/\uFF38=5", kUsage},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(test::Narrow(c.commandLine));
        RecordingStartupWindow window;
        const bool shown = RunLoad(window, u"Tintwick", c.commandLine, u"tintwick");
        EXPECT_EQ(window.calls, Join({"caption Tintwick", "SetOnTop 42"}, c.options));
        // A refused line ends in close, so the last expected call tells the result. The empty
        // check comes first because back() needs an element.
        EXPECT_EQ(shown, c.options.empty() || c.options.back() != "close");
    }
}

TEST(RunLoad, ReadsOnlyTheFirst256Arguments) {
    std::u16string commandLine;
    // /ontop=1 makes no call, so these 255 fill the count without a trace. The next argument is
    // the 256th and is read, the one after it is not: /foo is ignored in the first block and
    // refused in the second.
    for (int i = 0; i < 255; ++i) {
        commandLine += u"/ontop=1 ";
    }
    {
        RecordingStartupWindow window;
        EXPECT_TRUE(RunLoad(window, u"Tintwick", commandLine + u"/ontop=0 /foo", u"tintwick"));
        EXPECT_EQ(window.calls, (Calls{"caption Tintwick", "SetOnTop 42", "ToggleOnTop"}));
    }
    {
        RecordingStartupWindow window;
        EXPECT_FALSE(RunLoad(window, u"Tintwick", commandLine + u"/foo /ontop=0", u"tintwick"));
        EXPECT_EQ(window.calls, Join({"caption Tintwick", "SetOnTop 42"}, kUsage));
    }
}

TEST(RunLoad, UsageMessageNamesTheExecutable) {
    RecordingStartupWindow window;
    EXPECT_FALSE(RunLoad(window, u"Tintwick", u"/help", u"tintwick-dev"));
    // The calls list holds just the message's title, so the text is compared here; the last
    // argument of RunLoad supplies the name in the example line.
    EXPECT_EQ(window.usageText,
              u"/x=[window X coordinate]\r\n\r\n"
              u"/y=[window Y coordinate]\r\n\r\n"
              u"/layout=[1,2,3]\r\n\r\n"
              u"/ontop=[0,1]\r\n\r\n"
              u"Example: \r\n"
              u"tintwick-dev /x=0 /y=0 /layout=2 /ontop=1");
}

TEST(RunLoad, UsesTheWindowsOwnFactorsAndTitle) {
    RecordingStartupWindow window;
    // 100 times 12 gives the 1200 below. Both /y options are carried out, so top appears twice.
    window.factorX = 12.0f;
    window.factorY = 0.0f;
    EXPECT_TRUE(RunLoad(window, u"Other", u"/x=100 /y=1e999 /y=3", u"t"));
    // An infinite value times a zero factor is no position at all: 0.
    EXPECT_EQ(window.calls, (Calls{"caption Other", "SetOnTop 42", "left 1200", "top 0", "top 0"}));
}

}  // namespace
}  // namespace tintwick
