// The start-up options: at most one usage message, shown exactly when an
// argument within the first 256 is not a known option, and nothing after it.
// An odd first byte puts 250 harmless options in front of the text, so that
// the 256-argument limit falls inside it.
#include <cmath>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "startup/CommandLine.h"
#include "startup/Startup.h"

namespace {

enum class Call { Caption, SetOnTop, Toggle, Layout, Left, Top, Usage, Close };

constexpr std::uintptr_t kHandle = 0x1234;

class FakeWindow : public tintwick::StartupWindow {
  public:
    std::vector<Call> calls;
    std::u16string caption;
    std::uintptr_t onTopHandle = 0;
    std::u16string usageTitle;
    std::u16string usageText;
    bool positionIsNaN = false;

    void setCaption(std::u16string_view text) override {
        calls.push_back(Call::Caption);
        caption = text;
    }
    std::uintptr_t windowHandle() const override { return kHandle; }
    void SetOnTop(std::uintptr_t handle) override {
        calls.push_back(Call::SetOnTop);
        onTopHandle = handle;
    }
    void ToggleOnTop() override { calls.push_back(Call::Toggle); }
    void ApplyLayout(std::int16_t) override { calls.push_back(Call::Layout); }
    float twipsPerPixelX() const override { return 15.0f; }
    float twipsPerPixelY() const override { return 12.0f; }
    void setLeftTwips(float twips) override {
        calls.push_back(Call::Left);
        positionIsNaN = positionIsNaN || std::isnan(twips);
    }
    void setTopTwips(float twips) override {
        calls.push_back(Call::Top);
        positionIsNaN = positionIsNaN || std::isnan(twips);
    }
    void showUsageMessage(std::u16string_view title, std::u16string_view text) override {
        calls.push_back(Call::Usage);
        usageTitle = title;
        usageText = text;
    }
    void closeWindow() override { calls.push_back(Call::Close); }
};

// The call an argument should make; Usage for anything unknown.
Call Expected(const std::u16string& argument) {
    const std::size_t equals = argument.find(u'=');
    if (equals == std::u16string::npos) {
        return Call::Usage;
    }
    std::u16string key = argument.substr(0, equals);
    for (char16_t& c : key) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + (u'a' - u'A'));
        }
    }
    if (key == u"/x")
        return Call::Left;
    if (key == u"/y")
        return Call::Top;
    if (key == u"/layout")
        return Call::Layout;
    if (key == u"/ontop")
        return Call::Toggle;
    return Call::Usage;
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

    FakeWindow window;
    const bool shown = tintwick::RunLoad(window, u"Tintwick", commandLine, u"tintwick");

    FUZZ_CHECK(window.calls.size() >= 2);
    FUZZ_CHECK(window.calls[0] == Call::Caption && window.caption == u"Tintwick");
    FUZZ_CHECK(window.calls[1] == Call::SetOnTop && window.onTopHandle == kHandle);
    FUZZ_CHECK(!window.positionIsNaN);

    const std::vector<std::u16string> arguments = tintwick::SplitArguments(commandLine, 256);
    std::vector<Call> expected;  // the calls each argument may make, in order
    bool unknown = false;
    for (std::size_t i = 1; i < arguments.size() && !unknown; ++i) {
        expected.push_back(Expected(arguments[i]));
        unknown = expected.back() == Call::Usage;
    }
    FUZZ_CHECK(shown == !unknown);

    // Each option makes its own call, except /ontop which may make none.
    std::size_t next = 2;
    for (const Call call : expected) {
        if (call == Call::Usage) {
            FUZZ_CHECK(next + 2 == window.calls.size());
            FUZZ_CHECK(window.calls[next] == Call::Usage && window.calls[next + 1] == Call::Close);
            FUZZ_CHECK(window.usageTitle == u"Command Line Options");
            FUZZ_CHECK(window.usageText == tintwick::UsageMessageText(u"tintwick"));
            FUZZ_CHECK(window.usageText.ends_with(u"\r\ntintwick /x=0 /y=0 /layout=2 /ontop=1"));
            next += 2;
        } else if (call == Call::Toggle) {
            if (next < window.calls.size() && window.calls[next] == Call::Toggle) {
                ++next;
            }
        } else {
            FUZZ_CHECK(next < window.calls.size() && window.calls[next] == call);
            ++next;
        }
    }
    FUZZ_CHECK(next == window.calls.size());
    return 0;
}
