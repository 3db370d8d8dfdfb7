// The check of a user's quotation file: each break of the format is found at
// its line, and a file that keeps to it passes.
#include "quotes/check.h"
#include "tests/process.h"
#include "tests/records.h"

#include <gtest/gtest.h>

namespace {

using quotes::CheckQuotations;

// The problems of a file, one "LINE: what" each.
std::vector<std::string> Problems(const std::string& file)
{
    std::vector<std::string> out;
    for (const auto& p : CheckQuotations(file, PrintableGlyphs()).problems)
        out.push_back(std::to_string(p.line) + ": " + p.what);
    return out;
}

const std::vector<std::string> kGood = Record("2 255 102 51  //autumn orange", {"One line", "and another"},
                                              "1 153 153 102 ", {"abc def"}, "Proverbs 27:2");

TEST(QuotationCheck, AGoodFilePasses)
{
    for (const char* end : {"\n", "\r\n"}) {
        // The second record has no English or Hebrew lines and an empty source, which is within
        // the format: a count may be 0.
        const std::string file = Lines(Join({kGood, Record("0 1 2 3", {}, "0 0 0 0", {}, ""), {"END ----"}}), end) +
                                 std::string(121, '\0'); // zero fill after the end is never read
        const auto check = CheckQuotations(file, PrintableGlyphs());
        EXPECT_EQ(Problems(file), std::vector<std::string>{});
        EXPECT_FALSE(check.Refused());
        // The sum is 2 + 1 + 2: the second record's source line counts although it is empty.
        ASSERT_EQ(check.texts.size(), 5u) << "two English lines, one Hebrew, two source lines";
        // Lines are counted from 1, so the first English text comes after the NEW, face and count
        // lines.
        EXPECT_EQ(check.texts[0].line, 4);
        EXPECT_EQ(check.texts[0].face, "arial Narrow");
        EXPECT_EQ(check.texts[2].text, "abc def");
        EXPECT_EQ(check.texts[2].kind, quotes::TextKind::Hebrew);
    }
}

// What the saver's reader takes though it looks odd: each is a file that passes.
TEST(QuotationCheck, WhatTheReaderTakesPasses)
{
    std::vector<std::string> otherFace = kGood;
    otherFace[5] = "Arial"; // the Hebrew line is drawn in Arial, whose glyphs the check does not hold
    otherFace[7] = "\xE0\x01";
    std::vector<std::string> tabs = kGood;
    // Tab, vertical tab and form feed each part two numbers, as a space would.
    tabs[2] = "2\t255\v102\f51";
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"the END line without its newline", Lines(kGood) + "END"},
        {"a Hebrew line in a face other than the program's own", Lines(Join({otherFace, {"END"}}))},
        {"numbers parted by tabs", Lines(Join({tabs, {"END"}}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Problems(c.file), std::vector<std::string>{});
    }
}

TEST(QuotationCheck, EachBreakIsFoundAtItsLine)
{
    // `line` counts from 1, as the reports do. One line is swapped for one other, so the lines
    // after it keep their numbers.
    auto with = [](size_t line, const std::string& text) {
        std::vector<std::string> r = kGood;
        r[line - 1] = text;
        return Lines(Join({r, {"END"}}));
    };
    // One character more than the 77 that are read whole.
    const std::string longText(78, 'x');
    // Some rows turn on their exact bytes. 18446744073709551617 is 2^64 + 1, which would wrap to
    // 1, a count that is allowed. The zero-byte text gives its length, 8, since a plain literal
    // would end at the zero. The Ctrl-Z is a literal of its own, because \x would take the E of
    // END as another hex digit.
    const struct {
        const char* name;
        std::string file;
        // Only this one is compared; a break may bring further problems after it, and a row does
        // not say so.
        std::string problem; // the first one reported
    } cases[] = {
        {"no marker", with(1, "new ////"), "1: a record's NEW line or the END line should be here"},
        {"count above 4", with(3, "5 255 102 51"), "3: the English count is 5; a language has 0 to 4 lines"},
        {"negative count", with(7, "-1 1 1 1"), "7: the Hebrew count is -1; a language has 0 to 4 lines"},
        {"count larger than any number", with(3, "99999999999999999999 1 1 1"),
         "3: the English count is 99999999999999999999; a language has 0 to 4 lines"},
        {"count that wraps round in 64 bits", with(3, "18446744073709551617 1 1 1"),
         "3: the English count is 18446744073709551617; a language has 0 to 4 lines"},
        {"count with a sign and noughts", with(3, "+005 1 1 1"),
         "3: the English count is +005; a language has 0 to 4 lines"},
        {"component larger than any number", with(10, "1 1 -00099999999999999999999"),
         "10: a colour component of -00099999999999999999999 in the source colour line; components go from 0 to 255"},
        {"no numbers", with(3, "two 255 102 51"),
         "3: the English count line holds no numbers (count, red, green, blue)"},
        {"too few numbers", with(7, "1 153 153"),
         "7: the Hebrew count line holds 3 of its 4 numbers (count, red, green, blue)"},
        {"too few colours", with(10, "255 255 // white"),
         "10: the source colour line holds 2 of its 3 numbers (red, green, blue)"},
        {"component above 255", with(3, "2 255 256 51"),
         "3: a colour component of 256 in the English count line; components go from 0 to 255"},
        {"negative component", with(10, "255 -1 255"),
         "10: a colour component of -1 in the source colour line; components go from 0 to 255"},
        {"text line too long", with(4, longText),
         "4: the English line is 78 characters long; at most 77 are read whole"},
        {"face line too long", with(2, std::string(62, 'f')),
         "2: the English face line is 62 characters long; at most 61 are read whole"},
        {"marker too long", with(1, "NEW" + std::string(123, '/')),
         "1: the NEW line is 126 characters long; at most 125 are read whole"},
        {"count line too long", with(3, "2 255 102 51 " + std::string(113, '/')),
         "3: the English count line is 126 characters long; at most 125 are read whole"},
        {"empty last line", with(5, ""), "5: the last English line is empty; a language's last line needs a character"},
        {"no glyph", with(8, "abc\x01"), "8: byte 0x01 of the Hebrew line has no glyph in the Hebrew font"},
        {"high byte", with(8, "\xE0"), "8: byte 0xE0 of the Hebrew line has no glyph in the Hebrew font"},
        {"zero byte", with(4, std::string("One\0line", 8)), "4: the English line holds a zero byte"},
        {"no end line", Lines(kGood), "12: the file ends without its END line"},
        {"ends inside a record", Lines({kGood[0], kGood[1], kGood[2], kGood[3]}),
         "5: the file ends where the English line should be"},
        {"no record", Lines({"END"}), "1: the END line comes before any record; a file needs one at least"},
        {"empty file", "", "1: the file holds no record and no END line"},
        {"Ctrl-Z ends the file", Lines(kGood) + "\x1A" + "END\n", "12: the file ends without its END line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto check = CheckQuotations(c.file, PrintableGlyphs());
        EXPECT_TRUE(check.Refused());
        const std::vector<std::string> problems = Problems(c.file);
        // Has to be an ASSERT: it leaves the test before problems[0] is read from an empty list.
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems[0], c.problem);
    }
}

TEST(QuotationCheck, EveryProblemOfAFileIsListedAndTheRecordsAfterABreakAreChecked)
{
    // A count that leaves the record's shape unknown: the check goes on at
    // the next record, where it finds the next problem.
    const std::string file = Lines(
        Join({Record("7 1 2 3", {"a"}, "0 0 0 0", {}, "s"), Record("1 999 2 3", {""}, "0 0 0 0", {}, "s"), {"END"}}));
    EXPECT_EQ(Problems(file),
              (std::vector<std::string>{
                  "3: the English count is 7; a language has 0 to 4 lines",
                  "12: a colour component of 999 in the English count line; components go from 0 to 255",
                  "13: the last English line is empty; a language's last line needs a character",
              }));
}

TEST(QuotationCheck, ShippedFilePasses)
{
    const std::string file = ReadBytes(DOVRELIN_SOURCE_DIR "/resources/quotations.inp");
    // The glyph set has one bit for each byte value; this file's check needs 0xA9 added to the
    // test's usual set.
    const auto check = CheckQuotations(file, PrintableGlyphs() | std::bitset<256>().set(0xA9));
    EXPECT_FALSE(check.Refused());
    // 130 texts in all. Adding or removing a record or a line in the shipped file means changing
    // these numbers too.
    EXPECT_EQ(check.texts.size(), 27u + 59u + 44u) << "a source line per record, 59 English and 44 Hebrew lines";
}

TEST(QuotationCheck, TooLargeAFile)
{
    const auto check = CheckQuotations(std::string(quotes::kMaxQuotationBytes + 1, 'x'), PrintableGlyphs());
    // The bytes hold no NEW line either, yet the size is the only problem: a file that is too
    // large is refused before its lines are looked at.
    ASSERT_EQ(check.problems.size(), 1u);
    EXPECT_EQ(check.problems[0].line, 0);
}

} // namespace
