// Lines at exactly each limit of the quotation file's table, and one past
// it, in each reader: the check of the saver's format, the conversion from
// UTF-8 and the authoring tool. At the limit a line is taken; past it, it is
// refused at its line.
#include "quotes/check.h"
#include "quotes/quotes.h"
#include "quotes/utf8.h"
#include "tests/process.h"
#include "tests/records.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace quotes;

const std::string kSource = DOVRELIN_SOURCE_DIR;

// A file of one record; `hebrew` is the Hebrew line, in the file's format.
std::vector<std::string> OneRecord(const std::string& hebrew)
{
    return {"NEW",  "Arial", "1 255 200 0", "Who is wise?", "dvhebrew", "1 102 153 255",
            hebrew, "Arial", "255 255 255", "Avot 4:1",     "END"};
}

std::string Repeated(const std::string& s, size_t n)
{
    std::string r;
    for (size_t i = 0; i < n; ++i)
        r += s;
    return r;
}

// A line of `n` characters of each kind.
std::string Padded(const std::string& start, size_t n) { return start + std::string(n - start.size(), '/'); }

struct Limit {
    const char* name;
    size_t limit;
    // The file with its line at `n`, in the saver's format or in UTF-8.
    std::function<std::vector<std::string>(size_t n, bool utf8)> file;
    int line;         // where a file past the limit is refused
    bool made = true; // whether the conversion and the tool hold it too, or the check alone
};

std::vector<std::string> With(size_t line, std::string text, bool utf8)
{
    std::vector<std::string> lines = OneRecord(utf8 ? "\xD7\x90" : "a");
    lines[line - 1] = std::move(text);
    return lines;
}

const Limit kLimits[] = {
    {"a NEW line", kMarkerLimit, [](size_t n, bool u) { return With(1, Padded("NEW", n), u); }, 1},
    {"an English face line", kFaceLimit, [](size_t n, bool u) { return With(2, Padded("Arial", n), u); }, 2},
    {"a Hebrew face line", kFaceLimit, [](size_t n, bool u) { return With(5, Padded("dvhebrew", n), u); }, 5},
    {"a source face line", kFaceLimit, [](size_t n, bool u) { return With(8, Padded("Arial", n), u); }, 8},
    {"a count line", kNumbersLimit, [](size_t n, bool u) { return With(3, Padded("1 255 200 0 ", n), u); }, 3},
    {"a colour line", kNumbersLimit, [](size_t n, bool u) { return With(9, Padded("255 255 255 ", n), u); }, 9},
    {"an English line", kTextLimit, [](size_t n, bool u) { return With(4, std::string(n, 'i'), u); }, 4},
    {"a Hebrew line", kTextLimit,
     [](size_t n, bool u) { return With(7, u ? Repeated("\xD7\x90", n) : std::string(n, 'a'), u); }, 7},
    {"a source line", kTextLimit, [](size_t n, bool u) { return With(10, std::string(n, 'x'), u); }, 10},
    {"the lines of a language", kMaxLines,
     [](size_t n, bool u) {
         std::vector<std::string> lines = With(3, std::to_string(n) + " 255 200 0", u);
         lines.insert(lines.begin() + 3, n - 1, "and more");
         return lines;
     },
     3},
    {"a colour component", kMaxComponent,
     [](size_t n, bool u) { return With(9, "255 " + std::to_string(n) + " 255", u); }, 9, false},
};

TEST(QuotationLimits, TheCheckTakesEachLimitAndRefusesOnePast)
{
    for (const Limit& l : kLimits) {
        SCOPED_TRACE(l.name);
        const QuotationCheck at = CheckQuotations(Lines(l.file(l.limit, false)), PrintableGlyphs());
        EXPECT_FALSE(at.Refused()) << at.problems[0].line << ": " << at.problems[0].what;
        const QuotationCheck past = CheckQuotations(Lines(l.file(l.limit + 1, false)), PrintableGlyphs());
        ASSERT_TRUE(past.Refused());
        EXPECT_EQ(past.problems[0].line, l.line) << past.problems[0].what;
    }
}

TEST(QuotationLimits, TheConversionTakesEachLimitAndRefusesOnePast)
{
    for (const Limit& l : kLimits) {
        if (!l.made)
            continue;
        SCOPED_TRACE(l.name);
        const Utf8Conversion at = QuotationsFromUtf8(Lines(l.file(l.limit, true)));
        EXPECT_TRUE(at.problems.empty()) << at.problems[0].line << ": " << at.problems[0].what;
        const Utf8Conversion past = QuotationsFromUtf8(Lines(l.file(l.limit + 1, true)));
        ASSERT_FALSE(past.problems.empty());
        EXPECT_EQ(past.problems[0].line, l.line) << past.problems[0].what;
    }
}

TEST(QuotationLimits, TheToolTakesEachLimitAndRefusesOnePast)
{
    Sandbox box;
    const std::filesystem::path in = box.root / "in.txt", out = box.root / "out.inp", err = box.root / "err";
    // The tool's own making; the check of what it made is the program's.
    const auto tool = [&](const std::string& source) {
        std::ofstream(in, std::ios::binary) << source;
        const std::string command = "DOVRELIN_CHECKER=/bin/true /usr/bin/python3 " + kSource +
                                    "/tools/build_quotations.py --from-utf8 " + in.string() + " " + out.string() +
                                    " 2>" + err.string();
        return std::system(command.c_str()) == 0;
    };
    for (const Limit& l : kLimits) {
        if (!l.made)
            continue;
        SCOPED_TRACE(l.name);
        EXPECT_TRUE(tool(Lines(l.file(l.limit, true)))) << ReadBytes(err);
        EXPECT_FALSE(tool(Lines(l.file(l.limit + 1, true))));
        EXPECT_EQ(ReadBytes(err).rfind(in.string() + ":" + std::to_string(l.line) + ": ", 0), 0u) << ReadBytes(err);
    }
}

// The file's size: at the limit it is read and checked, one byte more and it
// is refused before anything else is looked at.
TEST(QuotationLimits, AFileOfTheLargestSizeIsReadAndOneByteMoreIsNot)
{
    Sandbox box;
    const std::filesystem::path file = box.root / "large.inp";
    const std::string start = Lines(OneRecord("a"));
    const std::string font = ReadBytes(kSource + "/resources/dvhebrew.ttf");
    for (const size_t size : {kMaxQuotationBytes, kMaxQuotationBytes + 1}) {
        SCOPED_TRACE(size);
        std::ofstream(file, std::ios::binary) << start + std::string(size - start.size(), '\0');
        const TakenQuotations taken =
            TakeQuotationFile(file.string(), "large.inp", QuotationFormat::Saver,
                              std::span(reinterpret_cast<const unsigned char*>(font.data()), font.size()));
        EXPECT_TRUE(taken.unreadable.empty()) << taken.unreadable;
        EXPECT_EQ(taken.taken, size == kMaxQuotationBytes);
        if (size == kMaxQuotationBytes)
            EXPECT_EQ(taken.bytes.size(), size);
        else
            EXPECT_EQ(taken.report,
                      std::vector<std::string>{"large.inp: the file is 1048577 bytes long; at most 1048576 are taken"});
        const QuotationCheck check = CheckQuotations(taken.bytes, PrintableGlyphs());
        EXPECT_EQ(check.Refused(), size != kMaxQuotationBytes);
    }
    // A file whose size the system does not give (a file of /proc says 0):
    // read to one byte past the limit, and said to be larger.
    if (ReadBytes("/proc/kallsyms").size() > kMaxQuotationBytes) { // a kernel that lists its symbols
        const TakenQuotations proc = TakeQuotationFile("/proc/kallsyms", "kallsyms", QuotationFormat::Saver, {});
        EXPECT_EQ(
            proc.report,
            std::vector<std::string>{"kallsyms: the file holds more than 1048576 bytes; at most 1048576 are taken"})
            << proc.unreadable;
    }
    // A file written in UTF-8 may take up to four bytes for each of the
    // saver's: one of up to 4 MB is read and made into the saver's format,
    // where the check finds what it makes too large.
    const std::filesystem::path utf8 = box.root / "large.txt";
    const std::string line = Repeated("\xC3\xA9", 70) + "\n"; // é, of Windows-1252
    for (const size_t size : {4 * kMaxQuotationBytes, 4 * kMaxQuotationBytes + 1}) {
        SCOPED_TRACE(size);
        const std::string record = Lines(OneRecord("\xD7\x90"));
        std::string bytes = record + Repeated(line, (size - record.size()) / line.size());
        bytes += std::string(size - bytes.size() - 1, 'x') + "\n";
        std::ofstream(utf8, std::ios::binary) << bytes;
        const TakenQuotations taken =
            TakeQuotationFile(utf8.string(), "large.txt", QuotationFormat::Utf8,
                              std::span(reinterpret_cast<const unsigned char*>(font.data()), font.size()));
        ASSERT_EQ(taken.report.size(), 1u);
        EXPECT_EQ(taken.report[0].ends_with("bytes long; at most 1048576 are taken"), size == 4 * kMaxQuotationBytes)
            << taken.report[0];
        if (size > 4 * kMaxQuotationBytes) {
            EXPECT_EQ(taken.report[0], "large.txt: the file is 4194305 bytes long; at most 4194304 are taken");
        }
    }
}

} // namespace
