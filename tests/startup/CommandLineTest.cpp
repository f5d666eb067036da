/*
 * Checks the text handling between a program's raw start arguments and its options: cutting a
 * command line into arguments, joining arguments into one line, and finding the program's name.
 * Joined text is split again to show that the two directions agree, apart from empty arguments,
 * which are dropped. The Windows cases start from a full line that still begins with the program
 * name and separate that name from the rest.
 */
#include "startup/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tintwick {
namespace {

using Arguments = std::vector<std::u16string>;

// The arguments alone, after checking element 0.
Arguments Split(std::u16string_view text, std::int32_t maxArgs) {
    // The splitter puts an empty element 0 ahead of the arguments. The maximum does not count it:
    // "a b c" with a maximum of 2 gives two arguments after it.
    Arguments result = SplitArguments(text, maxArgs);
    EXPECT_FALSE(result.empty());
    // The expectation above does not stop the test, and front() on an empty vector is undefined.
    if (result.empty()) {
        return {};
    }
    EXPECT_EQ(result.front(), u"");
    return Arguments(result.begin() + 1, result.end());
}

struct SplitCase {
    std::u16string_view text;
    std::int32_t maxArgs;
    Arguments expected;
};

TEST(SplitArguments, FollowsTheSplittingRules) {
    // A quote is dropped and switches whether blanks separate, so a"b c"d becomes "ab cd". Quotes
    // with nothing between them make no argument. In the case with a quote after b and a maximum
    // of 2, the open argument still takes in the quoted blank, c and d; the next blank closes it
    // and e is left out.
    const SplitCase cases[] = {
        {u"", 256, {}},
        {u" \t  \t ", 256, {}},
        {u"/x=1 /y=2", 256, {u"/x=1", u"/y=2"}},
        {u"/x=1\t/y=2", 256, {u"/x=1", u"/y=2"}},
        {u"  /x=1 \t\t  /y=2 \t", 256, {u"/x=1", u"/y=2"}},
        {u"\"/layout=2\"", 256, {u"/layout=2"}},
        {u"/layout=\"2\"", 256, {u"/layout=2"}},
        {u"\" x\"", 256, {u" x"}},
        {u"a \" x\"", 256, {u"a", u" x"}},
        {u"\"\"", 256, {}},
        {u"a \"\" b", 256, {u"a", u"b"}},
        {u"a\"b c\"d", 256, {u"ab cd"}},
        {u"\"a\"\"b\"", 256, {u"ab"}},
        {u"a \"b c", 256, {u"a", u"b c"}},
        {u"a \"b\t c  ", 256, {u"a", u"b\t c  "}},
        // Only tab and space separate; other white space is argument text.
        {u"a\nb\rc\u00A0d\u3000e\vf", 256, {u"a\nb\rc\u00A0d\u3000e\vf"}},
        {u"\U0001F600 \u00E9", 256, {u"\U0001F600", u"\u00E9"}},
        // The maximum.
        {u"a b c", 0, {}},
        {u"\"a b\"", 0, {}},
        {u"a b c", -1, {}},
        {u"a b c", INT32_MIN, {}},
        {u"a b c", 2, {u"a", u"b"}},
        {u"a b c", 3, {u"a", u"b", u"c"}},
        {u"a b c", INT32_MAX, {u"a", u"b", u"c"}},
        // The last argument still grows while it is open, through quotes too.
        {u"a b\" c\"d e", 2, {u"a", u"b cd"}},
        // A quote neither starts an argument nor keeps the scan going.
        {u"a \"\"b", 1, {u"a"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(Split(c.text, c.maxArgs), c.expected) << "max " << c.maxArgs;
    }
}

TEST(SplitArguments, StopsAtTheMaximumOfManyWords) {
    std::u16string text;
    Arguments words;
    for (int i = 0; i < 300; ++i) {
        // The words all differ, so a lost or repeated one shows: i = 27 gives wBz.
        words.push_back(u"w" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                        std::u16string(static_cast<std::size_t>(i / 26), u'z'));
        text += words.back() + u" ";
    }
    EXPECT_EQ(Split(text, 256), Arguments(words.begin(), words.begin() + 256));
    EXPECT_EQ(Split(text, 300), words);
}

TEST(JoinArguments, SplitsBackIntoTheSameArguments) {
    const Arguments arguments = {u"/x=1",    u"a b",           u"tab\there", u"",     u" lead",
                                 u"trail\t", u"\u00FCn\u00EF", u"x\ny",      u"plain"};
    const std::u16string text = JoinArguments(arguments);
    // A space or tab brings quotes; a line feed does not, because the splitter does not cut there.
    // The empty argument is left out, as the splitter would drop an empty pair of quotes anyway.
    EXPECT_EQ(text, u"/x=1 \"a b\" \"tab\there\" \" lead\" \"trail\t\" \u00FCn\u00EF x\ny plain");
    Arguments nonEmpty;
    for (const std::u16string& a : arguments) {
        if (!a.empty()) {
            nonEmpty.push_back(a);
        }
    }
    EXPECT_EQ(Split(text, 256), nonEmpty);
    EXPECT_EQ(JoinArguments(Arguments{u"", u""}), u"");
}

TEST(ProcessCommandLine, JoinsTheArgumentVectorDecodedFromUtf8) {
    const char* argv[] = {"/usr/bin/tintwick", "/x=1", "/layout=\"2\"", "a b", "",
                          "caf\xC3\xA9",       "\xFF", nullptr};
    // Element 0 is skipped. The quotes in /layout="2" pass through unchanged and vanish when the
    // line is split. The byte FF is not valid UTF-8 and becomes U+FFFD.
    const std::u16string text = ProcessCommandLine(7, argv);
    EXPECT_EQ(text, u"/x=1 /layout=\"2\" \"a b\" caf\u00E9 \uFFFD");
    EXPECT_EQ(Split(text, 256),
              (Arguments{u"/x=1", u"/layout=2", u"a b", u"caf\u00E9", u"\uFFFD"}));
    EXPECT_EQ(ProcessCommandLine(1, argv), u"");
    EXPECT_EQ(ProcessCommandLine(0, nullptr), u"");
}

TEST(ExecutableName, IsTheStartedNameWithoutFolderAndExtension) {
    const char* absolute[] = {"/usr/local/bin/tintwick", nullptr};
    // The dot in the folder's name must not be taken for the start of the extension.
    const char* relative[] = {"./build.d/tintwick.bin", nullptr};
    const char* utf8[] = {"t\xC3\xAFntwick", nullptr};
    EXPECT_EQ(ExecutableName(1, absolute), u"tintwick");
    EXPECT_EQ(ExecutableName(1, relative), u"tintwick");
    EXPECT_EQ(ExecutableName(1, utf8), u"t\u00EFntwick");
    // Without an argv[0] the running file's own name is used.
    const char* empty[] = {"", nullptr};
    // This is the name of the test's own program, so renaming that program means changing both
    // expectations.
    EXPECT_EQ(ExecutableName(1, empty), u"startup_command_line_test");
    EXPECT_EQ(ExecutableName(0, nullptr), u"startup_command_line_test");
}

struct FullLineCase {
    std::u16string_view full;
    std::u16string_view token;
    std::u16string_view rest;
};

TEST(WindowsCommandLine, SeparatesTheProgramNameFromTheArguments) {
    // A quoted name ends at its closing quote, so arguments may follow without a blank; an
    // unclosed one takes the whole line. Blanks before the rest are skipped, those at its end are
    // kept. A line that starts with a blank has an empty name.
    const FullLineCase cases[] = {
        {u"tintwick.exe /x=1", u"tintwick.exe", u"/x=1"},
        {u"\"C:\\Program Files\\T\\tintwick.exe\"  \t/x=1 /y=\"2\" ",
         u"C:\\Program Files\\T\\tintwick.exe", u"/x=1 /y=\"2\" "},
        {u"\"a b\"/x=1", u"a b", u"/x=1"},
        {u"\"never closed /x=1", u"never closed /x=1", u""},
        {u"prog\t\t /x", u"prog", u"/x"},
        {u"tintwick.exe", u"tintwick.exe", u""},
        {u"", u"", u""},
        {u"\"\"", u"", u""},
        {u"  /x=1", u"", u"/x=1"},
    };
    for (const FullLineCase& c : cases) {
        SCOPED_TRACE(std::string(c.full.begin(), c.full.end()));
        EXPECT_EQ(ProgramNameToken(c.full), c.token);
        EXPECT_EQ(ArgumentsAfterProgramName(c.full), c.rest);
    }
}

TEST(ProgramBaseName, DropsFolderAndExtension) {
    struct Case {
        std::u16string_view path;
        bool backslash;
        std::u16string_view name;
    };
    // With backslash set, both slashes separate folders; without it, dir\name is one name. The
    // last dot starts the extension, unless it leads the name.
    const Case cases[] = {
        {u"C:\\Tools\\Tintwick.EXE", true, u"Tintwick"},
        {u"C:/Tools/tintwick.exe", true, u"tintwick"},
        {u"my.tool.exe", true, u"my.tool"},
        {u"dir\\name.exe", false, u"dir\\name"},
        {u"/opt/t.d/tintwick", false, u"tintwick"},
        {u".hidden", false, u".hidden"},
        {u"dir/", false, u""},
        {u"", true, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramBaseName(c.path, c.backslash), c.name)
            << std::string(c.path.begin(), c.path.end());
    }
}

}  // namespace
}  // namespace tintwick
