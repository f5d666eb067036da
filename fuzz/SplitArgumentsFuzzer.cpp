// SplitArguments: the first input byte is the maximum (as a signed byte, so
// negative maxima are tried too), the rest the command line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "startup/CommandLine.h"

namespace {

using Arguments = std::vector<std::u16string>;

// The text less its quotes and the tabs and spaces outside quotes.
std::u16string ArgumentCharacters(std::u16string_view text) {
    std::u16string out;
    bool inQuotes = false;
    for (char16_t c : text) {
        if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (inQuotes || (c != u' ' && c != u'\t')) {
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::int32_t maxArgs = static_cast<std::int8_t>(data[0]);
    const std::int32_t limit = std::max(maxArgs, 0);
    const std::u16string text = tintwick::fuzz::FuzzText(data + 1, size - 1);
    const Arguments result = tintwick::SplitArguments(text, maxArgs);

    FUZZ_CHECK(!result.empty() && result[0].empty());
    const auto count = static_cast<std::int32_t>(result.size() - 1);
    FUZZ_CHECK(count <= limit);
    std::u16string joined;
    for (std::size_t i = 1; i < result.size(); ++i) {
        FUZZ_CHECK(!result[i].empty());
        FUZZ_CHECK(result[i].find(u'"') == std::u16string::npos);
        joined += result[i];
    }
    // The arguments are the text's argument characters, in order, up to where
    // scanning stopped; it stops only at the maximum, where one more
    // argument would have begun.
    const std::u16string all = ArgumentCharacters(text);
    FUZZ_CHECK(all.compare(0, joined.size(), joined) == 0);
    if (joined.size() < all.size()) {
        FUZZ_CHECK(count == limit);
        FUZZ_CHECK(tintwick::SplitArguments(text, limit + 1).size() == result.size() + 1);
    }
    // A smaller maximum gives the first arguments, each complete.
    for (const std::int32_t smaller : {0, count / 2, count - 1}) {
        if (smaller >= 0 && smaller < count) {
            const Arguments fewer = tintwick::SplitArguments(text, smaller);
            FUZZ_CHECK(std::equal(fewer.begin(), fewer.end(), result.begin(),
                                  result.begin() + smaller + 1) &&
                       fewer.size() == static_cast<std::size_t>(smaller) + 1);
        }
    }
    // Joined again, the arguments split into themselves.
    const Arguments arguments(result.begin() + 1, result.end());
    FUZZ_CHECK(tintwick::SplitArguments(tintwick::JoinArguments(arguments), INT32_MAX) == result);
    return 0;
}
