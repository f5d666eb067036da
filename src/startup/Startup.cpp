#include "startup/Startup.h"

#include <cmath>
#include <limits>
#include <optional>

#include "startup/CommandLine.h"
#include "text/RoundHalfEven.h"
#include "text/TextValue.h"

namespace tintwick {
namespace {

constexpr std::int16_t kDefaultLayout = 1;

struct Option {
    std::u16string key;
    std::optional<std::u16string_view> value;  // absent when there is no "="
};

// Only the first piece before "=" and the one after it count; further
// pieces are ignored.
Option ReadOption(std::u16string_view argument) {
    Option option;
    const std::size_t first = argument.find(u'=');
    option.key = argument.substr(0, first);
    for (char16_t& c : option.key) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    if (first != std::u16string_view::npos) {
        const std::u16string_view rest = argument.substr(first + 1);
        option.value = rest.substr(0, rest.find(u'='));
    }
    return option;
}

// Pixels times the factor, computed in double. A product beyond the float
// range becomes an infinity of its sign, which the window limits; a product
// that is no number at all (an infinite value times a zero factor) is 0.
float PixelsToTwips(std::u16string_view value, float twipsPerPixel) {
    const double twips = TextValueSaturating(value) * static_cast<double>(twipsPerPixel);
    if (std::isnan(twips)) {
        return 0.0f;
    }
    if (std::fabs(twips) > std::numeric_limits<float>::max()) {
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        return twips > 0 ? kInfinity : -kInfinity;
    }
    return static_cast<float>(twips);
}

std::int16_t LayoutIndex(std::u16string_view value) {
    const std::optional<double> number = TextValue(value);
    const std::optional<std::int32_t> index =
        number ? RoundHalfEven(*number, IntegerRange::Bits16) : std::nullopt;
    return index ? static_cast<std::int16_t>(*index) : kDefaultLayout;
}

}  // namespace

std::u16string UsageMessageText(std::u16string_view executableName) {
    std::u16string text =
        u"/x=[window X coordinate]\r\n"
        u"\r\n"
        u"/y=[window Y coordinate]\r\n"
        u"\r\n"
        u"/layout=[1,2,3]\r\n"
        u"\r\n"
        u"/ontop=[0,1]\r\n"
        u"\r\n"
        u"Example: \r\n";
    text += executableName;
    text += u" /x=0 /y=0 /layout=2 /ontop=1";
    return text;
}

bool RunLoad(StartupWindow& window, std::u16string_view appTitle, std::u16string_view commandLine,
             std::u16string_view executableName) {
    window.setCaption(appTitle);
    // Topmost before the window is first shown, matching the initial check
    // mark of "Always on Top".
    window.SetOnTop(window.windowHandle());

    const std::vector<std::u16string> arguments = SplitArguments(commandLine, kMaxStartupArguments);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const Option option = ReadOption(arguments[i]);
        if (option.value && option.key == u"/x") {
            window.setLeftTwips(PixelsToTwips(*option.value, window.twipsPerPixelX()));
        } else if (option.value && option.key == u"/y") {
            window.setTopTwips(PixelsToTwips(*option.value, window.twipsPerPixelY()));
        } else if (option.value && option.key == u"/layout") {
            window.ApplyLayout(LayoutIndex(*option.value));
        } else if (option.value && option.key == u"/ontop") {
            // A number beyond the double range is a failure, not 0.
            const std::optional<double> number = TextValue(*option.value);
            if (number && *number == 0.0) {
                window.ToggleOnTop();
            }
        } else {
            // Unknown key, or a known one typed without its value: the
            // usage message shows the syntax.
            window.showUsageMessage(kUsageTitle, UsageMessageText(executableName));
            window.closeWindow();
            return false;
        }
    }
    return true;
}

}  // namespace tintwick
