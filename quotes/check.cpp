/*
 * Walks a whole quotation file line by line and collects what is wrong with it, along with the
 * text lines to be drawn. CheckQuotations turns an oversized file away first, then hands the bytes
 * to a Checker, which splits them into lines and consumes them through one shared cursor. Run
 * finds each record's marker, Record and Language take its lines in their fixed order, and a false
 * from them means the record's shape is lost, so Resync looks for the next marker. Problems that
 * leave the shape known are noted and the walk goes on.
 */
#include "quotes/check.h"

#include <algorithm>
#include <cstdio>

namespace quotes {
namespace {

// The family of the font the program carries for the Hebrew lines.
const std::string kHebrewFace = "dvhebrew";

std::string Hex(unsigned char c)
{
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", c);
    return s;
}

// The lines as the reader gets them: CR bytes dropped, a Ctrl-Z byte ends the
// file, a last line without its newline still a line.
std::vector<std::string> SplitLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string line;
    // Tells a last line without a newline from no line at all: "A\nB" gives two lines, "A\n" only
    // one. An empty line in the middle is still pushed, which keeps the line numbers true.
    bool open = false;
    for (const char c : bytes) {
        if (c == '\x1A')
            break;
        if (c == '\r')
            continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            continue;
        }
        line += c;
        open = true;
    }
    if (open)
        lines.push_back(line);
    return lines;
}

// Numbers as the reader scans them: blanks skipped, an optional sign, then
// digits; the scan stops at the first thing that is not a number.
struct Number {
    bool negative;
    unsigned long value; // held at 1e9 when larger
    std::string written; // as the file has it, for a message
};

// Stops after `most` numbers or at the first non-number, so "255,0,0" yields only 255, because the
// comma is neither blank nor digit. Callers judge a short line by the size of the result.
std::vector<Number> ScanNumbers(const std::string& line, size_t most)
{
    std::vector<Number> numbers;
    size_t i = 0;
    while (numbers.size() < most) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\v' || line[i] == '\f'))
            ++i;
        Number n{false, 0, ""};
        const size_t start = i;
        if (i < line.size() && (line[i] == '+' || line[i] == '-'))
            n.negative = line[i++] == '-';
        const size_t digits = i;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
            n.value = std::min(n.value * 10 + unsigned(line[i] - '0'), 1000000000ul);
        // A sign with no digit after it ends the scan too, and nothing is stored for it.
        if (i == digits)
            break;
        n.written = line.substr(start, i - start);
        numbers.push_back(n);
    }
    return numbers;
}

class Checker {
public:
    Checker(std::string_view bytes, const std::bitset<256>& glyphs) : lines_(SplitLines(bytes)), glyphs_(glyphs) {}

    QuotationCheck Run()
    {
        int records = 0;
        while (true) {
            if (next_ >= lines_.size()) {
                Problem(int(lines_.size()) + 1,
                        records ? "the file ends without its END line" : "the file holds no record and no END line");
                break;
            }
            const std::string& line = lines_[next_];
            // Only the first three characters count, as in the reader. Lines after the END line
            // are not looked at.
            if (line.compare(0, 3, "END") == 0) {
                if (records == 0)
                    Problem(int(next_) + 1, "the END line comes before any record; a file needs one at least");
                break;
            }
            if (line.compare(0, 3, "NEW") != 0) {
                Problem(int(next_) + 1, "a record's NEW line or the END line should be here");
                // The current line is neither NEW nor END here, so Resync moves on by at least one
                // line and the loop cannot stall.
                Resync();
                continue;
            }
            Take("NEW line", kMarkerLimit);
            ++records;
            if (!Record())
                Resync();
        }
        // Moves the member out, so a Checker is good for one Run.
        return std::move(result_);
    }

private:
    // Problems noted here are not warnings, so a single one makes Refused() true.
    void Problem(int line, std::string what) { result_.problems.push_back({line, false, std::move(what)}); }

    // The next line of a record, with its length checked; null at the end of the file.
    const std::string* Take(const char* what, size_t limit)
    {
        if (next_ >= lines_.size()) {
            Problem(int(next_) + 1, std::string("the file ends where the ") + what + " should be");
            return nullptr;
        }
        // The pointer stays good for the Checker's life, since lines_ is not changed after
        // construction. Once the cursor has stepped, next_ equals the number, from 1, of the line
        // just taken; Colour, Language and Text rely on that.
        const std::string* line = &lines_[next_++];
        const int number = int(next_);
        // A long line is reported but still returned. The saver's reader would leave the excess in
        // the stream and read it as the next line, shifting the rest of the record.
        if (line->size() > limit)
            Problem(number, std::string("the ") + what + " is " + std::to_string(line->size()) +
                                " characters long; at most " + std::to_string(limit) + " are read whole");
        // The reader handles lines as C strings, so a text would end at the zero byte.
        if (line->find('\0') != std::string::npos)
            Problem(number, std::string("the ") + what + " holds a zero byte");
        return line;
    }

    // After a break that leaves the record's shape unknown: on at the next
    // NEW or END line.
    void Resync()
    {
        while (next_ < lines_.size() && lines_[next_].compare(0, 3, "NEW") != 0 &&
               lines_[next_].compare(0, 3, "END") != 0)
            ++next_;
    }

    // Checks the colour components from `first` on; false when too few.
    bool Colour(const std::vector<Number>& numbers, size_t first, const char* what, const char* wanted)
    {
        const int number = int(next_);
        if (numbers.size() < first + 3) {
            Problem(number, std::string("the ") + what + " holds " + std::to_string(numbers.size()) + " of its " +
                                std::to_string(first + 3) + " numbers (" + wanted + ")");
            return false;
        }
        // A component out of range is reported, yet the result stays true, because the line still
        // has its full set of numbers.
        for (size_t i = first; i < first + 3; ++i)
            if (numbers[i].negative || numbers[i].value > kMaxComponent)
                Problem(number, std::string("a colour component of ") + numbers[i].written + " in the " + what +
                                    "; components go from 0 to " + std::to_string(kMaxComponent));
        return true;
    }

    bool Language(TextKind kind)
    {
        const std::string name = KindName(kind);
        const std::string* face = Take((name + " face line").c_str(), kFaceLimit);
        if (!face)
            return false;
        const std::string faceName = *face;
        const std::string countWhat = name + " count line";
        const std::string* count = Take(countWhat.c_str(), kNumbersLimit);
        if (!count)
            return false;
        const std::vector<Number> numbers = ScanNumbers(*count, 4);
        if (numbers.empty()) {
            Problem(int(next_), "the " + countWhat + " holds no numbers (count, red, green, blue)");
            return false;
        }
        // The result is ignored on purpose of the record's shape: only the count decides how many
        // text lines follow, so missing colours do not stop the walk.
        Colour(numbers, 1, countWhat.c_str(), "count, red, green, blue");
        const Number n = numbers[0];
        // The sign is tested apart from the value, so "-0" is refused as well. A bad count ends
        // the record, as nothing then tells where its text lines stop.
        if (n.negative || n.value > kMaxLines) {
            Problem(int(next_), "the " + name + " count is " + n.written + "; a language has 0 to " +
                                    std::to_string(kMaxLines) + " lines");
            return false;
        }
        for (unsigned i = 0; i < n.value; ++i) {
            const std::string* text = Take((name + " line").c_str(), kTextLimit);
            if (!text)
                return false;
            // With a count of 3 the flag is true for i = 2 only; a count of 0 takes no text lines.
            Text(kind, faceName, *text, i + 1 == n.value);
        }
        return true;
    }

    void Text(TextKind kind, const std::string& face, const std::string& text, bool last)
    {
        const int number = int(next_);
        const std::string name = KindName(kind);
        if (last && text.empty())
            Problem(number, "the last " + name + " line is empty; a language's last line needs a character");
        // The face must match exactly, case included; Hebrew lines in another face are not held
        // against the glyph set.
        if (kind == TextKind::Hebrew && face == kHebrewFace)
            for (const char c : text)
                if (!glyphs_[static_cast<unsigned char>(c)]) {
                    // The cast keeps bytes from 0x80 up from becoming negative where char is
                    // signed. Only the first byte without a glyph is reported for a line.
                    Problem(number, "byte " + Hex(static_cast<unsigned char>(c)) +
                                        " of the Hebrew line has no glyph in the Hebrew font");
                    break;
                }
        // The text is kept even when a problem was just noted for it.
        result_.texts.push_back({number, kind, face, text});
    }

    bool Record()
    {
        if (!Language(TextKind::English) || !Language(TextKind::Hebrew))
            return false;
        const std::string* face = Take("source face line", kFaceLimit);
        if (!face)
            return false;
        const std::string faceName = *face;
        const std::string* colour = Take("source colour line", kNumbersLimit);
        if (!colour || !Colour(ScanNumbers(*colour, 3), 0, "source colour line", "red, green, blue"))
            return false;
        const std::string* source = Take("source line", kTextLimit);
        if (!source)
            return false;
        // Passing false lets the source line be empty.
        Text(TextKind::Source, faceName, *source, false);
        return true;
    }

    std::vector<std::string> lines_;
    // Held by reference, so the caller's set must outlive the Checker.
    const std::bitset<256>& glyphs_;
    size_t next_ = 0;
    QuotationCheck result_;
};

} // namespace

const char* KindName(TextKind kind)
{
    switch (kind) {
    case TextKind::English: return "English";
    case TextKind::Hebrew: return "Hebrew";
    default: return "source";
    }
}

bool QuotationCheck::Refused() const
{
    // No problems, or warnings alone, give false.
    return std::any_of(problems.begin(), problems.end(), [](const QuotationProblem& p) { return !p.warning; });
}

std::string TooLargeAFile(uintmax_t bytes, size_t most)
{
    return "the file is " + std::to_string(bytes) + " bytes long; at most " + std::to_string(most) + " are taken";
}

QuotationCheck CheckQuotations(std::string_view bytes, const std::bitset<256>& hebrewGlyphs)
{
    // Tested before the bytes are split into lines; a file of exactly the limit is still checked.
    if (bytes.size() > kMaxQuotationBytes) {
        QuotationCheck check;
        check.problems.push_back({0, false, TooLargeAFile(bytes.size())});
        return check;
    }
    return Checker(bytes, hebrewGlyphs).Run();
}

} // namespace quotes
