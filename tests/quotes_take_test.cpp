// The road a user's file walks: the program with a quotation file of the
// user's, and a file chosen in the Windows settings, read, made from UTF-8,
// checked and measured, reported at its lines.
#include "quotes/quotes.h"
#include "tests/process.h"
#include "tests/records.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The program with a quotation file of the user's.
TEST(UserQuotations, TheShippedFileShowsAsTheShippedOneDoes)
{
    // Run 0 goes without --quotes and run 1 names the shipped file. Everything else is the same,
    // so a difference in the pictures points to the road a file takes through --quotes.
    std::string shots[2];
    for (int run = 0; run < 2; ++run) {
        // A new sandbox for each run, so the second starts without what the first left behind and
        // its pictures are its own.
        Sandbox box;
        std::vector<std::string> args = {"--cycles", "2", "--speed", "0", "--snapshot", (box.root / "shots").string()};
        // The option goes in front of the others; run 0 keeps the bare list.
        if (run == 1)
            args.insert(args.begin(), {"--quotes", DOVRELIN_SOURCE_DIR "/resources/quotations.inp"});
        // The exit code is asserted, not just expected: after a failed run there would be no
        // pictures worth comparing.
        const Outcome o = RunProgram(Headless(args), box);
        ASSERT_EQ(o.exitCode, 0) << o.err;
        // Both pictures are joined into one string while the box is still in scope, so that one
        // comparison after the loop covers both cycles.
        shots[run] =
            ReadBytes(box.root / "shots" / "cycle-0001.png") + ReadBytes(box.root / "shots" / "cycle-0002.png");
    }
    // The PNG files are compared byte for byte, not as decoded pixels.
    EXPECT_EQ(shots[0], shots[1]);
}

// Of the three text lines of this record only the English one, 40 times W, is wider than the
// desktop. The program must still run to its end and say so once.
TEST(UserQuotations, AnOwnFileRunsAndAWideLineIsAWarning)
{
    Sandbox box;
    const auto file = box.root / "mine.txt";
    // The stream is a temporary, closed at the end of this statement, so the file is wholly
    // written before the program opens it.
    std::ofstream(file) << Lines(
        Join({Record("1 10 20 30", {std::string(40, 'W')}, "1 1 2 3", {"abc"}, "Me 1:1"), {"END"}}));
    const Outcome o = RunProgram(Headless({"--quotes", file.string(), "--cycles", "2", "--speed", "0"}), box);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err.rfind(file.string() + ":4: warning: the English line is ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(" pixels wide in its font; the desktop is 640\n"), std::string::npos) << o.err;
    // One line end means one message: neither the Hebrew line nor the source line is warned of.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

// A file chosen in the Windows settings: UTF-8 made into the saver's format
// and checked, reported under the chosen file's name and its own lines.
TEST(UserQuotations, AChosenFileIsMadeIntoTheSaversFormatThenChecked)
{
    using quotes::QuotationFormat;
    // The string owns the font's bytes for the whole test; the spans handed to TakeQuotations
    // below only point into it.
    const std::string font = ReadBytes(DOVRELIN_SOURCE_DIR "/resources/dvhebrew.ttf");
    const std::string shipped = ReadBytes(DOVRELIN_SOURCE_DIR "/resources/quotations.inp");
    // An eleven-line source in which only the count line varies. With a count line of 11
    // characters the English line starts at byte 4 + 6 + 12 = 22, the offset the cases below use:
    // replace(22, 3, ...) puts an alef in place of "Who", and substr(0, 22) ends the file right
    // after the count line.
    const auto utf8 = [](const std::string& count) {
        return "NEW\nArial\n" + count +
               "\nWho is wise?\ndvhebrew\n1 1 1 1\n\xD7\x90\xD7\x99\xD7\x96\xD7\x94\xD7\x95 "
               "\xD7\x97\xD7\x9B\xD7\x9D?\nArial\n255 255 255\nAvot 4:1\nEND\n";
    };
    // In the made text a Hebrew line is turned round and each letter becomes one byte counted from
    // '`' for alef, so the line that begins with alef ends in '`' and its question mark comes
    // first. A refused file can still have made text, with '?' where a character could not be
    // stored.
    const struct {
        const char* name;
        std::string bytes;
        bool taken;
        std::vector<std::string> report;
        std::string made; // the start of what the saver reads
    } cases[] = {
        {"mine.txt",
         utf8("1 255 200 0"),
         true,
         {},
         "NEW\r\nArial\r\n1 255 200 0\r\nWho is wise?\r\ndvhebrew\r\n"
         "1 1 1 1\r\n?mkg edfi`\r\n"},
        {"mine.txt", utf8("7 255 200 0"), false, {"mine.txt:3: a count of 7 lines; 0 to 4 are allowed"}, ""},
        {"mine.txt",
         utf8("1 255 200 0").replace(22, 3, "\xD7\x90"),
         false,
         {"mine.txt:4: '\xD7\x90' (U+05D0) is not a character of Windows-1252"},
         "NEW\r\nArial\r\n1 255 200 0\r\n? is"},
        {"mine.txt",
         utf8("1 255 200 0").substr(0, 22),
         false,
         {"mine.txt:4: the source ends inside a record, where its English line should be"},
         ""},
        {"mine.txt",
         "NEW\nArial\n1 255 200 0\nWho \xD7\x90\ndvhebrew\n1 1 1 999\n\xD7\x90\nArial\n255 255 255\nAvot\nEND\n",
         false,
         {"mine.txt:4: '\xD7\x90' (U+05D0) is not a character of Windows-1252",
          "mine.txt:6: a colour component of 999 in the Hebrew count line; components go from 0 to 255"},
         "NEW\r\nArial\r\n1 255 200 0\r\nWho ?\r\n"},
        {"mine.txt",
         utf8("1 256 200 0"),
         false,
         {"mine.txt:3: a colour component of 256 in the English count line; components go from 0 to 255"},
         "NEW\r\n"},
        {"Shipped.INP", shipped, true, {}, shipped},
        {"mine.inp",
         utf8("1 255 200 0"),
         false,
         {"mine.inp:7: byte 0xD7 of the Hebrew line has no glyph in the Hebrew font"},
         "NEW\nArial\n"},
        // A refused file is not measured: its lines may not be what they seem.
        {"wide.inp",
         "NEW\nArial\n1 1 1 1\n" + std::string(45, 'W') + "\ndvhebrew\n0 1 1 1\nArial\n1 1 999\nAvot\nEND\n",
         false,
         {"wide.inp:8: a colour component of 999 in the source colour line; components go from 0 to 255"},
         "NEW\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (": " + c.bytes.substr(0, 20)));
        // The format comes from the name alone: the .txt cases are converted, while the .inp ones
        // are taken as they stand, which is why mine.inp keeps its bare LF and its UTF-8 byte 0xD7
        // is looked up as a glyph.
        const quotes::TakenQuotations taken =
            quotes::TakeQuotations(c.name, c.bytes, quotes::FormatOfName(c.name),
                                   std::span(reinterpret_cast<const unsigned char*>(font.data()), font.size()));
        EXPECT_EQ(taken.taken, c.taken);
        EXPECT_EQ(taken.report, c.report);
        // Only the first made.size() bytes are compared, so an empty `made` passes whatever was
        // made.
        EXPECT_EQ(taken.bytes.substr(0, c.made.size()), c.made);
    }
    // Only a last extension of .inp selects the saver's own format: a name without the dot, or
    // with another ending after it, counts as UTF-8.
    for (const char* name : {"a.txt", "inp", "a.inp.txt", "a_inp"})
        EXPECT_EQ(quotes::FormatOfName(name), QuotationFormat::Utf8) << name;
}

TEST(UserQuotations, ABadFileIsRefusedLineByLineBeforeAnythingIsInstalled)
{
    Sandbox box;
    const auto file = box.root / "bad.txt";
    std::ofstream(file) << Lines(
        Join({Record("5 1 2 3", {"a"}, "0 0 0 0", {}, "s"), Record("1 1 2 3", {"b"}, "0 0 0 0", {}, "s")}));
    const Outcome o = RunProgram(Headless({"--quotes", file.string(), "--cycles", "1"}), box);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, file.string() + ":3: the English count is 5; a language has 0 to 4 lines\n" + file.string() +
                         ":19: the file ends without its END line\n");
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());

    // A path that does not exist has no line to name, so the message gives the system's reason
    // instead.
    const Outcome missing = RunProgram(Headless({"--quotes", (box.root / "none.txt").string()}), box);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "dovrelin: cannot read the quotation file " + (box.root / "none.txt").string() +
                               ": No such file or directory\n");
}

TEST(UserQuotations, WhatIsNotARegularFileOrIsTooLargeIsRefusedAtOnce)
{
    namespace fs = std::filesystem;
    Sandbox box;
    const fs::path folder = box.root / "folder", fifo = box.root / "fifo", sparse = box.root / "sparse";
    fs::create_directory(folder);
    // Nobody writes to this pipe, so a plain open for reading would block; the program has to find
    // out what the path is first.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        // The braces close the stream before the resize, so the three bytes are on disk by then
        // and not flushed later.
        std::ofstream(sparse) << "NEW";
    }
    // The size is 2^31 = 2147483648 bytes, computed in uintmax_t because the shift does not fit an
    // int. The file is nearly all hole and takes up hardly any disk space.
    fs::resize_file(sparse, uintmax_t(1) << 31);
    auto notAFile = [](const fs::path& file) {
        return "dovrelin: cannot read the quotation file " + file.string() + ": not a regular file\n";
    };
    const struct {
        fs::path file;
        std::string says;
    } cases[] = {
        {folder, notAFile(folder)},
        {fifo, notAFile(fifo)},
        {"/dev/zero", notAFile("/dev/zero")},
        {"/dev/urandom", notAFile("/dev/urandom")},
        {sparse, sparse.string() + ": the file is 2147483648 bytes long; at most 1048576 are taken\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The address space is held to 2^30 bytes, half the length of the sparse file. Sanitized
        // builds go without the limit, since a sanitizer may reserve far more than that for
        // itself.
        Program p(Headless({"--quotes", c.file.string(), "--cycles", "1"}), box.Environment(), [] {
            const rlimit r{rlim_t(1) << 30, rlim_t(1) << 30}; // a reader that keeps reading stops here
            if (!kSanitizedBuild)
                setrlimit(RLIMIT_AS, &r);
        });
        // The wait is bounded because a wrong reader would never end on the pipe or the devices.
        const Outcome o = p.Wait(10);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.says);
        // The system folder must not even have been created, so the refusal comes before the first
        // step of installing.
        EXPECT_FALSE(fs::exists(box.system));
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
    }
    // This covers the children already waited for, and ru_maxrss is the largest of them, not their
    // sum. Linux counts it in kB, so the bound is 256 MB.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "kB at the most: no file is read past the limit";
}

} // namespace
