// The POSIX command line: the input cut at NUL bytes is an argument vector.
// Every argument without a double quote must come back from SplitArguments
// unchanged; the UTF-8 reading must be lossless wherever it does not
// replace, and must accept every well-formed text.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "startup/CommandLine.h"
#include "text/Utf8ToUtf16.h"

namespace {

// Encodes UTF-16 as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Both halves of a pair are consumed here: the extra ++i keeps the low surrogate from
            // being read again as unpaired. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The shift binds tighter than the |, so U+00E9 becomes C3 (0xC0 | 3) and then A9
            // (0x80 | 0x29).
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool HasUnpairedSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return true;
            }
            // Skips the low half of a valid pair, so a low surrogate that the loop itself reaches
            // has no partner.
            ++i;
        } else if (text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

void CheckUtf8(std::string_view bytes) {
    const std::u16string text = tintwick::Utf8ToUtf16(bytes);
    // Holds because even the longest sequence, four bytes, gives just two code units, and a
    // replaced byte gives at most one.
    FUZZ_CHECK(text.size() <= bytes.size());
    FUZZ_CHECK(!HasUnpairedSurrogate(text));
    // A difference after the round trip is allowed only where decoding put in U+FFFD.
    if (Utf8(text) != bytes) {
        FUZZ_CHECK(text.find(u'\uFFFD') != std::u16string::npos);
    }
    // The bytes taken as UTF-16 code units give a well-formed text to read back.
    std::u16string units;
    // High byte first; an odd last byte is dropped. The unsigned char casts keep bytes from 0x80
    // up from sign-extending over the other half.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                       static_cast<unsigned char>(bytes[i + 1]));
    }
    const std::string encoded = Utf8(units);
    // Compared with encoded rather than units, since Utf8 has already turned unpaired surrogates
    // into U+FFFD.
    FUZZ_CHECK(Utf8(tintwick::Utf8ToUtf16(encoded)) == encoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckUtf8(bytes);

    // Starting with one piece keeps argc at least 1, even for empty input; "a", NUL, "b" gives
    // two.
    std::vector<std::string> pieces(1);
    for (char c : bytes) {
        if (c == '\0') {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    // These pointers borrow from pieces, which must not change while argv is in use.
    std::vector<const char*> argv;
    for (const std::string& piece : pieces) {
        argv.push_back(piece.c_str());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(pieces.size());

    const std::u16string commandLine = tintwick::ProcessCommandLine(argc, argv.data());
    // The first element stays empty, as in the result of SplitArguments; pieces[0], the program's
    // name, is not compared.
    std::vector<std::u16string> expected(1);
    bool quoted = false;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::u16string argument = tintwick::Utf8ToUtf16(pieces[i]);
        // One quote in any argument turns off the comparison for the whole line.
        quoted = quoted || argument.find(u'"') != std::u16string::npos;
        // Empty arguments are expected to vanish from the split result.
        if (!argument.empty()) {
            expected.push_back(argument);
        }
    }
    if (!quoted) {
        FUZZ_CHECK(tintwick::SplitArguments(commandLine, INT32_MAX) == expected);
    }

    const std::u16string name = tintwick::ExecutableName(argc, argv.data());
    FUZZ_CHECK(name.find(u'/') == std::u16string::npos);
    return 0;
}
