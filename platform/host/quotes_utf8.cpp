/*
 * Turns a quotation text written in UTF-8 into the bytes of the saver's file, or stops at the
 * first problem with its line number. DecodeLines runs over the whole source first, so a bad byte
 * near the end is reported ahead of a misplaced record near the start. Converter then walks the
 * decoded lines with one cursor, checks the record structure, and stores one output line for each
 * line it takes. That pairing is what keeps the line numbers equal on both sides. Run joins the
 * result and pads it.
 */
#include "platform/host/quotes_utf8.h"

#include "platform/codepage.h"
#include "platform/host/utf8.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform::host {
namespace {

using Text = std::u32string;

// The characters that separate words for Python's str.split(), which the
// authoring tool uses to find a count.
bool IsBlank(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A character's byte in Windows-1252; none for the C1 controls, which the
// code page leaves out.
std::optional<char> Cp1252(char32_t c)
{
    // These two ranges have the same number in both sets, so U+00E9 becomes byte 0xE9.
    if (c < 0x80 || (c >= 0xA0 && c < 0x100))
        return char(c);
    // The test on `c` sends U+0080 to U+009F straight to the refusal; only characters from U+0100
    // up are searched for, as U+20AC, which is found at 0x80.
    for (unsigned b = 0x80; b < 0xA0 && c >= 0x100; ++b)
        if (Cp1252ToUnicode(uint8_t(b)) == c)
            return char(b);
    return std::nullopt;
}

// Gives a character for a message as itself and as its code, such as 'é' (U+00E9).
std::string Shown(char32_t c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    std::string s = "'";
    AppendUtf8(s, c);
    return s + "' (" + code + ")";
}

// The file's lines as the tool reads them: strict UTF-8, a byte order mark at
// the start skipped, CR LF and a lone CR each a line end; a last line end
// starts no line of its own.
bool DecodeLines(std::string_view bytes, std::vector<Text>& lines, QuotationProblem& problem)
{
    // There is one open line from the start, so lines.size() is also the 1-based number of the
    // line being read, which the error below relies on.
    lines.assign(1, Text());
    for (size_t i = 0; i < bytes.size();) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
        const unsigned char lead = byte(i);
        size_t length = 1;
        char32_t c = lead, least = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, c = lead & 0x1Fu, least = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, c = lead & 0x0Fu, least = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, c = lead & 0x07u, least = 0x10000;
        else if (lead >= 0x80)
            length = 0;
        // A length of zero marks a bad sequence, whether from the lead byte, a missing
        // continuation byte or the end of the input.
        for (size_t k = 1; length && k < length; ++k) {
            if (i + k >= bytes.size() || (byte(i + k) & 0xC0) != 0x80)
                length = 0;
            else
                c = (c << 6) | (byte(i + k) & 0x3Fu);
        }
        // `least` refuses overlong forms: E0 80 80 decodes to 0, below 0x800. The other tests
        // refuse surrogates and values past the Unicode range, such as F4 90 80 80, which gives
        // 0x110000.
        if (length == 0 || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            char what[64];
            std::snprintf(what, sizeof what, "byte 0x%02X does not belong to a UTF-8 character", unsigned(lead));
            problem = {int(lines.size()), false, what};
            return false;
        }
        // `i` now stands behind the character, so `i == length` below holds only for the first
        // one; a U+FEFF further on stays in its line.
        i += length;
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i < bytes.size() && bytes[i] == '\n')
                ++i;
            lines.emplace_back();
        } else if (!(c == 0xFEFF && i == length)) {
            lines.back() += c;
        }
    }
    // Drops one empty line only: "a\n\n" keeps "a" and a blank line, and an empty source leaves no
    // lines.
    if (lines.back().empty())
        lines.pop_back();
    return true;
}

// A Hebrew line from reading order to display order: reversed, its brackets
// turned round, and the runs that read left to right (numbers, capitals, with
// the . , : inside them) put back the right way.
Text Visual(const Text& text)
{
    static const std::u32string_view kOpen = U"([{<", kClose = U")]}>";
    Text r(text.rbegin(), text.rend());
    for (char32_t& c : r) {
        // Each character is exchanged once; without the else, a bracket just turned would be
        // turned back.
        if (const size_t k = kOpen.find(c); k != kOpen.npos)
            c = kClose[k];
        else if (const size_t m = kClose.find(c); m != kClose.npos)
            c = kOpen[m];
    }
    const auto leftToRight = [](char32_t c) { return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z'); };
    const auto inside = [](char32_t c) { return c == U'.' || c == U',' || c == U':'; };
    for (size_t i = 0; i < r.size();) {
        if (!leftToRight(r[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < r.size() && leftToRight(r[end]))
            ++end;
        // A mark joins the run only between two such characters. "12.5" arrives here as "5.21" and
        // is reversed whole, while the comma of "12, " stays outside the number.
        while (end + 1 < r.size() && inside(r[end]) && leftToRight(r[end + 1])) {
            end += 2;
            while (end < r.size() && leftToRight(r[end]))
                ++end;
        }
        std::reverse(r.begin() + ptrdiff_t(i), r.begin() + ptrdiff_t(end));
        i = end;
    }
    return r;
}

class Converter {
public:
    // Good for one Run, since the cursor and the output are not reset.
    explicit Converter(std::vector<Text> lines) : lines_(std::move(lines)) {}

    std::optional<std::string> Run(QuotationProblem& problem)
    {
        if (!Records()) {
            problem = problem_;
            return std::nullopt;
        }
        std::string text;
        for (const std::string& line : out_)
            text += line + "\r\n";
        // Rounds up to whole blocks: 700 bytes become 1024, and exactly 512 stay 512.
        text.resize((text.size() + 511) / 512 * 512, '\0');
        return text;
    }

private:
    // Returns false so that a caller can record the problem and give up in one statement.
    bool Fail(size_t line, std::string what)
    {
        problem_ = {int(line), false, std::move(what)};
        return false;
    }

    // The next line of a record, at most `limit` characters long.
    const Text* Take(const std::string& what, size_t limit)
    {
        if (next_ >= lines_.size()) {
            Fail(next_ + 1, "the source ends inside a record, where its " + what + " should be");
            return nullptr;
        }
        // After this step `next_` is the 1-based number of the line just taken, and callers pass
        // it on as such. The pointer stays good because lines_ is not changed during the run.
        const Text* line = &lines_[next_++];
        if (line->size() > limit) {
            Fail(next_, "the " + what + " has " + std::to_string(line->size()) + " characters, more than " +
                            std::to_string(limit));
            return nullptr;
        }
        return line;
    }

    // A line in Windows-1252, added to the file.
    bool Ansi(const Text& line, size_t number)
    {
        std::string bytes;
        for (const char32_t c : line) {
            const std::optional<char> b = Cp1252(c);
            if (!b)
                return Fail(number, Shown(c) + " is not a character of Windows-1252");
            bytes += *b;
        }
        out_.push_back(std::move(bytes));
        return true;
    }

    bool Plain(const std::string& what, size_t limit)
    {
        const Text* line = Take(what, limit);
        return line && Ansi(*line, next_);
    }

    // A count line: its count of text lines, the line itself added.
    std::optional<unsigned> Count(const std::string& what)
    {
        const Text* line = Take(what, kNumbersLimit);
        if (!line)
            return std::nullopt;
        const auto first = std::find_if_not(line->begin(), line->end(), IsBlank);
        const Text word(first, std::find_if(first, line->end(), IsBlank));
        // `digits` is where the digits start, 1 after a sign and 0 otherwise; a lone sign or an
        // empty line therefore has no count.
        const size_t digits = word.empty() || (word[0] != U'+' && word[0] != U'-') ? 0 : 1;
        if (word.size() == digits || !std::all_of(word.begin() + ptrdiff_t(digits), word.end(),
                                                  [](char32_t c) { return c >= U'0' && c <= U'9'; })) {
            Fail(next_, "the " + what + " begins with no count");
            return std::nullopt;
        }
        unsigned long long n = 0;
        // The cap keeps a long row of digits from overflowing; it is far above 4, so the count is
        // still refused.
        for (size_t i = digits; i < word.size(); ++i)
            n = std::min(n * 10 + (word[i] - U'0'), 1000000000ull);
        const bool negative = digits && word[0] == U'-';
        // "+3" and "-0" pass, "-1" and "5" do not.
        if (n > 4 || (negative && n != 0)) {
            Fail(next_,
                 "a count of " + std::string(negative ? "-" : "") + std::to_string(n) + " lines; 0 to 4 are allowed");
            return std::nullopt;
        }
        // The whole line is kept, not just its number. A blank outside Windows-1252, such as
        // U+2003, may separate the count but is refused here.
        if (!Ansi(*line, next_))
            return std::nullopt;
        return unsigned(n);
    }

    bool Hebrew()
    {
        const Text* line = Take("Hebrew line", kTextLimit);
        if (!line)
            return false;
        std::string bytes;
        // Characters are tested in display order, so of several bad ones the last in reading order
        // is usually the one named.
        for (const char32_t c : Visual(*line)) {
            // The 27 letters from U+05D0 to U+05EA take codes 0x60 to 0x7A. The ASCII characters
            // with those codes, the backquote and a to z, are refused below, since they would come
            // out as Hebrew letters.
            if (c >= 0x05D0 && c <= 0x05EA)
                bytes += char(0x60 + (c - 0x05D0));
            else if (c >= 0x20 && c <= 0x7E && !(c >= 0x60 && c <= 0x7A))
                bytes += char(c);
            else
                return Fail(next_, "cannot store " + Shown(c) + " in a Hebrew line");
        }
        out_.push_back(std::move(bytes));
        return true;
    }

    // Follows the fixed order of a record's lines, each call taking the next one, so the calls
    // cannot be reordered. Only an END line finishes the loop successfully.
    bool Records()
    {
        while (true) {
            const Text* marker = Take("marker line", kMarkerLimit);
            if (!marker || !Ansi(*marker, next_))
                return false;
            // Only the first three characters count, in capitals; a shorter or empty marker line
            // matches neither word and is refused. The END line is already stored by now.
            if (marker->compare(0, 3, U"END") == 0)
                break;
            if (marker->compare(0, 3, U"NEW") != 0)
                return Fail(next_, "a record begins with NEW");
            if (!Plain("English face line", kFaceLimit))
                return false;
            const std::optional<unsigned> english = Count("English count line");
            if (!english)
                return false;
            for (unsigned i = 0; i < *english; ++i)
                if (!Plain("English line", kTextLimit))
                    return false;
            if (!Plain("Hebrew face line", kFaceLimit))
                return false;
            const std::optional<unsigned> hebrew = Count("Hebrew count line");
            if (!hebrew)
                return false;
            for (unsigned i = 0; i < *hebrew; ++i)
                if (!Hebrew())
                    return false;
            // The || runs these from left to right and stops at the first failure, which keeps
            // that failure's message.
            if (!Plain("source face line", kFaceLimit) || !Plain("source colour line", kNumbersLimit) ||
                !Plain("source line", kTextLimit))
                return false;
        }
        // What follows the END line is kept as it is.
        for (size_t i = next_; i < lines_.size(); ++i)
            if (!Ansi(lines_[i], i + 1))
                return false;
        return true;
    }

    std::vector<Text> lines_;
    // Index of the first line not yet taken.
    size_t next_ = 0;
    std::vector<std::string> out_;
    QuotationProblem problem_;
};

} // namespace

std::optional<std::string> QuotationsFromUtf8(std::string_view source, QuotationProblem& problem)
{
    std::vector<Text> lines;
    if (!DecodeLines(source, lines, problem))
        return std::nullopt;
    return Converter(std::move(lines)).Run(problem);
}

} // namespace platform::host
