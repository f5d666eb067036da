// The start-up options: at most one usage message, shown exactly when an
// argument within the first 256 is not a known option, and nothing after it.
// An odd first byte puts 250 harmless options in front of the text, so that
// the 256-argument limit falls inside it.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "RecordingStartupWindow.h"
#include "startup/CommandLine.h"
#include "startup/Startup.h"

namespace {

using tintwick::test::RecordingStartupWindow;

// What kind of call a recorded call is: its first word.
std::string Kind(const std::string& call) {
    return call.substr(0, call.find(' '));
}

// The kind of call an argument should make; usage for anything unknown.
std::string Expected(const std::u16string& argument) {
    const std::size_t equals = argument.find(u'=');
    if (equals == std::u16string::npos) {
        return "usage";
    }
    std::u16string key = argument.substr(0, equals);
    for (char16_t& c : key) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + (u'a' - u'A'));
        }
    }
    if (key == u"/x")
        return "left";
    if (key == u"/y")
        return "top";
    if (key == u"/layout")
        return "ApplyLayout";
    if (key == u"/ontop")
        return "ToggleOnTop";
    return "usage";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::u16string commandLine;
    if (data[0] & 1) {
        for (int i = 0; i < 250; ++i) {
            commandLine += u"/ontop=1 ";
        }
    }
    commandLine += tintwick::fuzz::FuzzText(data + 1, size - 1);

    RecordingStartupWindow window;
    window.handle = 0x1234;
    const bool shown = tintwick::RunLoad(window, u"Tintwick", commandLine, u"tintwick");

    FUZZ_CHECK(window.calls.size() >= 2);
    FUZZ_CHECK(window.calls[0] == "caption Tintwick");
    FUZZ_CHECK(window.calls[1] == "SetOnTop " + std::to_string(window.handle));
    for (const std::string& call : window.calls) {
        const std::string kind = Kind(call);
        FUZZ_CHECK((kind != "left" && kind != "top") || call.find("nan") == std::string::npos);
    }

    const std::vector<std::u16string> arguments = tintwick::SplitArguments(commandLine, 256);
    std::vector<std::string> expected;  // the kinds of call each argument may make, in order
    bool unknown = false;
    for (std::size_t i = 1; i < arguments.size() && !unknown; ++i) {
        expected.push_back(Expected(arguments[i]));
        unknown = expected.back() == "usage";
    }
    FUZZ_CHECK(shown == !unknown);

    // Each option makes its own call, except /ontop which may make none.
    std::size_t next = 2;
    for (const std::string& kind : expected) {
        if (kind == "usage") {
            FUZZ_CHECK(next + 2 == window.calls.size());
            FUZZ_CHECK(window.calls[next] == "usage Command Line Options" &&
                       window.calls[next + 1] == "close");
            FUZZ_CHECK(window.usageText == tintwick::UsageMessageText(u"tintwick"));
            FUZZ_CHECK(window.usageText.ends_with(u"\r\ntintwick /x=0 /y=0 /layout=2 /ontop=1"));
            next += 2;
        } else if (kind == "ToggleOnTop") {
            if (next < window.calls.size() && window.calls[next] == "ToggleOnTop") {
                ++next;
            }
        } else {
            FUZZ_CHECK(next < window.calls.size() && Kind(window.calls[next]) == kind);
            ++next;
        }
    }
    FUZZ_CHECK(next == window.calls.size());
    return 0;
}
