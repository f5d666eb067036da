/*
 * Cuts command-line text into arguments, joins arguments into one text, and separates the
 * program's own name from what follows it. ArgumentsAfterProgramName measures the first token with
 * ProgramNameToken, so both agree on where it ends. The functions share no state. The views
 * returned point into the caller's text, which must outlive them.
 */
#include "startup/CommandLine.h"

#include <algorithm>

namespace tintwick {
namespace {

constexpr char16_t kQuote = u'"';

bool IsSeparator(char16_t c) {
    return c == u'\t' || c == u' ';
}

}  // namespace

std::vector<std::u16string> SplitArguments(std::u16string_view commandLine, std::int32_t maxArgs) {
    // The result grows with the arguments found instead of being sized to
    // maxArgs up front, so a large maximum costs nothing.
    const std::int32_t limit = std::max<std::int32_t>(maxArgs, 0);
    std::vector<std::u16string> result(1);
    std::int32_t count = 0;
    bool open = false;
    bool inQuotes = false;
    for (const char16_t c : commandLine) {
        if (c == kQuote) {
            // A quote neither starts nor ends an argument: a"b c"d gives the single argument ab
            // cd, and a bare "" gives none.
            inQuotes = !inQuotes;
            continue;
        }
        if (IsSeparator(c) && !inQuotes) {
            open = false;
            continue;
        }
        if (!open) {
            // Checked only when another argument would begin, so the last one allowed is still
            // read to its end.
            if (count == limit) {
                break;
            }
            ++count;
            result.emplace_back();
            open = true;
        }
        // Reached only with an argument open, so the character never lands in element 0.
        result.back() += c;
    }
    return result;
}

std::u16string JoinArguments(std::span<const std::u16string> arguments) {
    std::u16string text;
    for (const std::u16string& argument : arguments) {
        if (argument.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += u' ';
        }
        const bool quote = std::any_of(argument.begin(), argument.end(), IsSeparator);
        if (quote) {
            text += kQuote;
        }
        text += argument;
        if (quote) {
            text += kQuote;
        }
    }
    return text;
}

std::u16string_view ProgramNameToken(std::u16string_view fullCommandLine) {
    if (!fullCommandLine.empty() && fullCommandLine.front() == kQuote) {
        const std::u16string_view rest = fullCommandLine.substr(1);
        // With no closing quote, find gives npos and substr takes the whole rest.
        return rest.substr(0, rest.find(kQuote));
    }
    const auto end = std::find_if(fullCommandLine.begin(), fullCommandLine.end(), IsSeparator);
    return fullCommandLine.substr(0, static_cast<std::size_t>(end - fullCommandLine.begin()));
}

std::u16string_view ArgumentsAfterProgramName(std::u16string_view fullCommandLine) {
    std::size_t pos = ProgramNameToken(fullCommandLine).size();
    if (!fullCommandLine.empty() && fullCommandLine.front() == kQuote) {
        // For "a b" /x=1 the token has 3 characters, so pos becomes 5, just behind the closing
        // quote. An unclosed "ab gives 4, which is cut to the text's length of 3.
        pos = std::min(pos + 2, fullCommandLine.size());  // both quotes
    }
    while (pos < fullCommandLine.size() && IsSeparator(fullCommandLine[pos])) {
        ++pos;
    }
    return fullCommandLine.substr(pos);
}

std::u16string ProgramBaseName(std::u16string_view path, bool backslashSeparatesFolders) {
    const std::size_t slash =
        path.find_last_of(backslashSeparatesFolders ? std::u16string_view(u"/\\") : u"/");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(u'.');
    // A full stop at the very front is kept, so .tool stays whole while a.b.exe becomes a.b.
    if (dot != std::u16string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::u16string(name);
}

}  // namespace tintwick
