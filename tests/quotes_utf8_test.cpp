// A quotation file written in UTF-8 becomes the saver's file byte for byte as
// tools/build_quotations.py --from-utf8 makes it, and a source the tool
// refuses is refused at the same line.
#include "quotes/quotes.h"
#include "quotes/utf8.h"
#include "tests/process.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

using quotes::QuotationsFromUtf8;

// The root of the source tree, from which the README, the tool and the Hebrew font are found.
const std::string kSource = DOVRELIN_SOURCE_DIR;

// Binary mode keeps CR LF and zero bytes as they are, which the byte comparisons need. A file that
// cannot be opened reads as an empty string.
std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The example of the README's section on the user's own quotations.
std::string ReadmeExample()
{
    // The example is the first block after the heading whose fence is bare: "```" followed at once
    // by a line end. A fence with a language name would not be found as the opening one.
    const std::string readme = ReadWhole(kSource + "/README.md");
    const size_t section = readme.find("## Your own quotations");
    const size_t open = readme.find("```\n", section);
    const size_t close = readme.find("```\n", open + 4);
    // A failed search is carried along as npos and caught here, before substr uses the offsets.
    // The caller sees an empty string.
    if (section == std::string::npos || open == std::string::npos || close == std::string::npos)
        return "";
    // The 4 is the length of the fence with its line end. With fences at 100 and 150 the example
    // is the 46 bytes from 104, its last line end included.
    return readme.substr(open + 4, close - open - 4);
}

// What the Python tool makes of a source: the file, or the line it names
// when it refuses it (0 when it names none).
struct ToolResult {
    // Set only when the command ended with exit code 0, so its presence is the tool's verdict.
    std::optional<std::string> file;
    int line = 0;
    std::string message;
};

// The tool checks what it made with `checker`: none (/bin/true) where only
// what it makes is compared.
ToolResult RunTool(const Sandbox& box, const std::string& source, const std::string& checker = "/bin/true")
{
    // The source has the same name in each call, in.txt, which the pattern below looks for in the
    // messages.
    const std::filesystem::path in = box.root / "in.txt", out = box.root / "out.inp", err = box.root / "err";
    std::ofstream(in, std::ios::binary) << source;
    // One sandbox serves many calls; without this an output of the call before could pass for this
    // one's.
    std::filesystem::remove(out);
    // The variable is set for this one command only. The shell splits the line at blanks, so the
    // checker and the paths must hold none. Messages go to a file, to be read back below.
    const std::string command = "DOVRELIN_CHECKER=" + checker + " /usr/bin/python3 " + kSource +
                                "/tools/build_quotations.py --from-utf8 " + in.string() + " " + out.string() + " 2>" +
                                err.string();
    ToolResult result;
    const bool taken = std::system(command.c_str()) == 0;
    // Read whether or not the file was taken, since a taken file can come with warnings.
    result.message = ReadWhole(err);
    if (taken) {
        result.file = ReadWhole(out);
        return result;
    }
    // regex_search stops at the first match, so with several problems the line kept is that of the
    // first one printed. Without a match, line stays 0.
    std::smatch m;
    if (std::regex_search(result.message, m, std::regex("in\\.txt:([0-9]+):")))
        result.line = std::stoi(m[1]);
    return result;
}

std::string Record(const std::string& english, const std::string& hebrew, const std::string& count = "1 255 200 0")
{
    return "NEW a record\nArial\n" + count + "\n" + english + "\ndvhebrew\n1 102 153 255\n" + hebrew +
           "\nArial\n255 255 255\nAvot 4:1\n";
}

TEST(QuotationsFromUtf8, TheToolsFileByteForByte)
{
    const std::string example = ReadmeExample();
    ASSERT_NE(example.find("END"), std::string::npos) << "the README's example was not found";
    const std::string eAcute = "\xC3\xA9"; // é, two bytes, one character
    // Text after END, as long as makes the file need no zero fill.
    std::string exact = example + "after the end\n";
    // The converter fills its file with zeros to a multiple of 512, so the first zero byte marks
    // the length of the text.
    const size_t made = QuotationsFromUtf8(exact).file.find('\0');
    ASSERT_NE(made, std::string::npos);
    // The x's go into the line after END, before its line end, and each is one byte in the source
    // and in the made file. Text of 700 bytes gets 512 - 188 = 324 of them and comes to 1024.
    exact.insert(exact.size() - 1, std::string(512 - made % 512, 'x'));
    const struct {
        const char* name;
        std::string source;
    } cases[] = {
        {"the README's example", example},
        {"CR LF line ends", std::regex_replace(example, std::regex("\n"), "\r\n")},
        {"a lone CR ends a line", Record("one\rtwo", "\xD7\x90", "2 255 200 0") + "END"},
        {"a byte order mark first", "\xEF\xBB\xBF" + example},
        {"no line end after END", example.substr(0, example.size() - 1)},
        {"lines after END are kept", example + "\n\nnotes in \xE2\x82\xAC\n"},
        {"brackets, numbers and capitals in a Hebrew line",
         Record("x", "(\xD7\x90\xD7\x91\xD7\x95\xD7\xAA 4:1) ABC.DEF 12,5 [\xD7\x92] <1>") + "END\n"},
        {"a Hebrew line without letters", Record("x", "12 - 34") + "END\n"},
        {"Windows-1252 beyond Latin-1",
         Record("\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 caf\xC3\xA9 \xC5\x93", "\xD7\x90") + "END\n"},
        {"a count with a plus sign and leading zeros", Record("x", "\xD7\x90", "+001 255 200 0") + "END\n"},
        {"a count of minus nought",
         "NEW\nArial\n-0 255 200 0\ndvhebrew\n1 102 153 255\n\xD7\x90\nArial\n255 255 255\nAvot\nEND\n"},
        {"a no-break space after the count", Record("x", "\xD7\x90",
                                                    "1\xC2\xA0"
                                                    "255 200 0") +
                                                 "END\n"},
        {"77 characters of two bytes each", Record(
                                                [&] {
                                                    // 77 is the most characters an English line may
                                                    // have. These take 154 bytes in UTF-8, so a limit
                                                    // counted in bytes would refuse the line.
                                                    std::string s;
                                                    for (int i = 0; i < 77; ++i)
                                                        s += eAcute;
                                                    return s;
                                                }(),
                                                "\xD7\x90") +
                                                "END\n"},
        {"a zero byte in a line", Record(std::string("a\0b", 3), "\xD7\x90") + "END\n"},
        {"text that fills 512 bytes exactly", exact},
    };

    Sandbox box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the default checker the result is the tool's conversion alone, so a record whose
        // quotation would fail a later check can still be compared.
        const ToolResult tool = RunTool(box, c.source);
        // Asserted, because the comparison below reads through the optional.
        ASSERT_TRUE(tool.file) << tool.message;
        const quotes::Utf8Conversion ours = QuotationsFromUtf8(c.source);
        // The message is built only when the expectation fails, and then there is a first problem
        // to read.
        EXPECT_TRUE(ours.problems.empty()) << ours.problems[0].line << ": " << ours.problems[0].what;
        // Line ends and zero fill are part of the comparison.
        EXPECT_EQ(ours.file, *tool.file);
    }
    // The case built to end on a block boundary is looked at once more by itself: a converter that
    // added a whole block of zeros would also give a multiple of 512, but not a last byte of '\n'.
    const std::string file = QuotationsFromUtf8(exact).file;
    EXPECT_EQ(file.size() % 512, 0u);
    EXPECT_EQ(file.back(), '\n') << "no zero fill when none is needed";
}

TEST(QuotationsFromUtf8, RefusedAtTheToolsLine)
{
    const std::string good = Record("Who is wise?", "\xD7\x90");
    const struct {
        const char* name;
        std::string source;
        int line; // where ours names its first problem
        std::string what;
    } cases[] = {
        {"an empty file", "", 1, "the source ends inside a record, where its marker line should be"},
        {"a record not begun with NEW", "OLD\n", 1, "a record begins with NEW"},
        {"a count above 4", Record("x", "\xD7\x90", "5 1 1 1"), 3, "a count of 5 lines; 0 to 4 are allowed"},
        {"a negative count", Record("x", "\xD7\x90", "-1 1 1 1"), 3, "a count of -1 lines; 0 to 4 are allowed"},
        {"a count that is no number", Record("x", "\xD7\x90", "one 1 1 1"), 3,
         "the English count line begins with no count"},
        {"two signs before the count", Record("x", "\xD7\x90", "--2 1 1 1"), 3,
         "the English count line begins with no count"},
        {"a count larger than any number", Record("x", "\xD7\x90", "99999999999999999999 1 1 1"), 3,
         "a count of 99999999999999999999 lines; 0 to 4 are allowed"},
        {"a count written with a sign and a nought", Record("x", "\xD7\x90", "+05 1 1 1"), 3,
         "a count of +05 lines; 0 to 4 are allowed"},
        {"a superscript two as the count", Record("x", "\xD7\x90", "\xC2\xB2 1 1 1"), 3,
         "the English count line begins with no count"},
        {"a record cut short", good.substr(0, good.find("Arial\n255")), 8,
         "the source ends inside a record, where its source face line should be"},
        {"an English line of 78 characters", Record(std::string(78, 'x'), "\xD7\x90"), 4,
         "the English line has 78 characters, more than 77"},
        {"Hebrew letters in an English line", Record("\xD7\x90", "\xD7\x90"), 4,
         "'\xD7\x90' (U+05D0) is not a character of Windows-1252"},
        {"a C1 control in an English line", Record("\xC2\x81", "\xD7\x90"), 4,
         "U+0081 is not a character of Windows-1252"},
        {"a right-to-left override in an English line",
         Record("a\xE2\x80\xAE"
                "b",
                "\xD7\x90"),
         4, "U+202E is not a character of Windows-1252"},
        {"Latin-1 after a UTF-8 lead byte", Record("caf\xC3\xE9", "\xD7\x90"), 4,
         "byte 0xC3 does not belong to a UTF-8 character"},
        {"a line separator inside a line",
         Record("a\xE2\x80\xA8"
                "b",
                "\xD7\x90"),
         4, "U+2028 is not a character of Windows-1252"},
        {"small Latin letters in a Hebrew line", Record("x", "abc"), 7, "cannot store 'c' (U+0063) in a Hebrew line"},
        {"a vowel point in a Hebrew line", Record("x", "\xD7\x90\xD6\xB0"), 7, "cannot store U+05B0 in a Hebrew line"},
        {"a backquote in a Hebrew line, whose byte is alef's", Record("x", "\xD7\x90`"), 7,
         "cannot store '`' (U+0060) in a Hebrew line"},
        {"a soft hyphen in a Hebrew line", Record("x", "\xD7\x90\xC2\xAD"), 7, "cannot store U+00AD in a Hebrew line"},
        {"a C1 control in a Hebrew line", Record("x", "\xD7\x90\xC2\x85"), 7, "cannot store U+0085 in a Hebrew line"},
        {"Hebrew after the END line", good + "END\nnotes\n\xD7\x90\n", 13,
         "'\xD7\x90' (U+05D0) is not a character of Windows-1252"},
        {"a byte that is no UTF-8", good + "END\n\xFF\n", 12, "byte 0xFF does not belong to a UTF-8 character"},
        {"a surrogate written in UTF-8", "NEW\n\xED\xA0\x80\n", 2, "byte 0xED does not belong to a UTF-8 character"},
        {"an overlong slash", "NEW\nArial\xC0\xAF\n", 2, "byte 0xC0 does not belong to a UTF-8 character"},
        {"an overlong slash of three bytes", "NEW\nArial\xE0\x80\xAF\n", 2,
         "byte 0xE0 does not belong to a UTF-8 character"},
        {"a character past U+10FFFF", "NEW\nArial\xF4\x90\x80\x80\n", 2,
         "byte 0xF4 does not belong to a UTF-8 character"},
        {"a byte order mark inside the file",
         Record("a\xEF\xBB\xBF"
                "b",
                "\xD7\x90"),
         4, "U+FEFF is not a character of Windows-1252"},
        {"a character cut off at the end", "NEW\nArial\xE2\x82", 2, "byte 0xE2 does not belong to a UTF-8 character"},
    };
    Sandbox box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The checker is /bin/true here too, so a refusal can only come from the conversion, not
        // from the check after it.
        const ToolResult tool = RunTool(box, c.source);
        EXPECT_FALSE(tool.file) << "the tool took it";
        const auto problems = QuotationsFromUtf8(c.source).problems;
        // Asserted before the first problem is read.
        ASSERT_FALSE(problems.empty()) << "ours took it";
        EXPECT_EQ(problems[0].line, c.line);
        EXPECT_EQ(problems[0].what, c.what);
        // The tool is held to the line only; its words are shown when the lines differ. The
        // wording is compared in the last test.
        EXPECT_EQ(tool.line, c.line) << tool.message;
    }
}

// Past the first break, the conversion goes on at the next record, so that
// each line that cannot be made is found; each is made as well as it can be.
TEST(QuotationsFromUtf8, EveryLineThatCannotBeMadeIsFound)
{
    const std::string source = Record("caf\xC3\xA9 \xD7\x90", "\xD7\x90 x") + Record("x", "\xD7\x90", "9 1 1 1") +
                               Record(std::string(78, 'y'), "\xD7\x91") + "OLD\n\xFF\n" + Record("z", "\xD7\x92") +
                               "END\n\xD7\x93\n";
    const quotes::Utf8Conversion made = QuotationsFromUtf8(source);
    std::vector<std::string> problems;
    for (const auto& p : made.problems)
        problems.push_back(std::to_string(p.line) + ": " + p.what);
    // The whole list is compared, so a problem reported twice, out of order or as a mere
    // consequence of another would show.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "4: '\xD7\x90' (U+05D0) is not a character of Windows-1252",
                            "7: cannot store 'x' (U+0078) in a Hebrew line",
                            "13: a count of 9 lines; 0 to 4 are allowed",
                            "24: the English line has 78 characters, more than 77",
                            "31: a record begins with NEW",
                            "32: byte 0xFF does not belong to a UTF-8 character",
                            "44: '\xD7\x93' (U+05D3) is not a character of Windows-1252",
                        }));
    // The lines of the broken record are carried over, its Hebrew unstored;
    // the next records are made whole.
    std::vector<std::string> lines;
    // The zero fill ends the loop. Each line of the made file must end in CR LF, since the step
    // past the two bytes relies on finding them.
    for (size_t start = 0; start < made.file.size() && made.file[start] != '\0';) {
        const size_t end = made.file.find("\r\n", start);
        lines.push_back(made.file.substr(start, end - start));
        start = end + 2;
    }
    // As many lines as the source has: nothing is dropped or added, so source line n is lines[n -
    // 1]. The assertion also guards the indexes below.
    ASSERT_EQ(lines.size(), 44u);
    // The é is the single byte 0xE9 in Windows-1252; the alef has no byte there and becomes '?'.
    EXPECT_EQ(lines[3], "caf\xE9 ?");
    // The Hebrew line turned round: the x that cannot be stored comes first as '?', then the
    // space, then '`' for alef.
    EXPECT_EQ(lines[6], "? `");
    EXPECT_EQ(lines[16], "?") << "a Hebrew line of the broken record";
    // Bet is the letter after alef, so it is stored as the byte after '`', which is 'a'; gimel in
    // the last record is 'b' in the same way.
    EXPECT_EQ(lines[26], "a") << "the next record's Hebrew line";
    EXPECT_EQ(lines[31], "?");
    EXPECT_EQ(lines[38], "b");
}

// The tool and the Windows settings say the same of a file: every problem,
// each at the source's line, in the same words and order, and the same
// warnings; and they refuse the same files.
TEST(QuotationsFromUtf8, TheToolListsWhatTheSettingsList)
{
    // The font is needed here because TakeQuotations also checks glyphs and measures, beyond the
    // conversion compared above.
    const std::string font = ReadWhole(kSource + "/resources/dvhebrew.ttf");
    const std::string good = Record("Who is wise?", "\xD7\x90");
    // The sources range from a good file and an empty one to several problems in one line, broken
    // records followed by whole ones, a line wide enough to be measured, and files that end inside
    // a record.
    const std::string sources[] = {
        good + "END\n",
        "",
        "OLD\n\xFF\n" + good + "END\n",
        Record("caf\xC3\xE9 \xE2\x80\xAE", "\xD7\x90`\xC2\x85") + Record("x", "\xD7\x90", "9 1 1 1") +
            Record(std::string(78, 'y'), "\xD7\x91") + "END\n\xD7\x93\n",
        Record("x", "\xD7\x90", "99999999999999999999 1 1 1") + Record("x", "\xD7\x90", "1 300 1 +0999") + "END\n",
        Record(std::string(45, 'W'), "\xD7\x90") + "END\n",
        Record("a\xE2\x80\xAE"
               "b",
               "\xD7\x90\xC2\x85\xC2\xAD") +
            Record("\xD7\x90", "\xD7\x90") + "END\n",
        Record("x", "\xD7\x90", "1 1 1 999") + "NEW\nArial\n",
        good + good.substr(0, good.find("dvhebrew")),
    };
    Sandbox box;
    // The same path that RunTool writes its source to. Each line of a report opens with the file's
    // name, so another name here would make the two lists differ.
    const std::string name = (box.root / "in.txt").string();
    for (const std::string& source : sources) {
        SCOPED_TRACE(source.substr(0, 40));
        // This time the real checker runs after the conversion, so the tool's messages take in the
        // colour, END and width checks as well.
        const ToolResult tool = RunTool(box, source, DOVRELIN_CHECKER);
        // The format is given outright and not taken from the name.
        const quotes::TakenQuotations ours =
            quotes::TakeQuotations(name, source, quotes::QuotationFormat::Utf8,
                                   std::span(reinterpret_cast<const unsigned char*>(font.data()), font.size()));
        std::vector<std::string> said;
        std::istringstream lines(tool.message);
        // getline drops the line ends, which the report's entries do not have. No output at all
        // gives an empty list, equal to the report of a file without problems.
        for (std::string line; std::getline(lines, line);)
            said.push_back(line);
        EXPECT_EQ(said, ours.report);
        // Compared apart from the messages, because a file with nothing but warnings has a report
        // and is taken all the same.
        EXPECT_EQ(bool(tool.file), ours.taken);
    }
}

} // namespace
