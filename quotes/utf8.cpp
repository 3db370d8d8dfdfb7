#include "quotes/utf8.h"

#include "platform/codepage.h"
#include "quotes/shown.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <vector>

namespace quotes {
namespace {

using Text = std::u32string;

// What stands for a byte that is no UTF-8, and for a character that has no
// place in the saver's file.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char kUnstored = '?';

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
    if (c < 0x80 || (c >= 0xA0 && c < 0x100))
        return char(c);
    for (unsigned b = 0x80; b < 0xA0 && c >= 0x100; ++b)
        if (platform::Cp1252ToUnicode(uint8_t(b)) == c)
            return char(b);
    return std::nullopt;
}

// The file's lines as the tool reads them: UTF-8, a byte order mark at the
// start skipped, CR LF and a lone CR each a line end; a last line end starts
// no line of its own. A byte that belongs to no UTF-8 character stands as
// U+FFFD, and is a problem of its line.
std::vector<Text> DecodeLines(std::string_view bytes, std::vector<QuotationProblem>& problems)
{
    std::vector<Text> lines(1);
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
        for (size_t k = 1; length && k < length; ++k) {
            if (i + k >= bytes.size() || (byte(i + k) & 0xC0) != 0x80)
                length = 0;
            else
                c = (c << 6) | (byte(i + k) & 0x3Fu);
        }
        if (length == 0 || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            char what[64];
            std::snprintf(what, sizeof what, "byte 0x%02X does not belong to a UTF-8 character", unsigned(lead));
            problems.push_back({int(lines.size()), false, what});
            lines.back() += kReplacement;
            ++i;
            continue;
        }
        i += length;
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i < bytes.size() && bytes[i] == '\n')
                ++i;
            lines.emplace_back();
        } else if (!(c == 0xFEFF && i == length)) {
            lines.back() += c;
        }
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

// A Hebrew line from reading order to display order: reversed, its brackets
// turned round, and the runs that read left to right (numbers, capitals, with
// the . , : inside them) put back the right way.
Text Visual(const Text& text)
{
    static const std::u32string_view kOpen = U"([{<", kClose = U")]}>";
    Text r(text.rbegin(), text.rend());
    for (char32_t& c : r) {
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
        while (end + 1 < r.size() && inside(r[end]) && leftToRight(r[end + 1])) {
            end += 2;
            while (end < r.size() && leftToRight(r[end]))
                ++end;
        }
        std::reverse(r.begin() + std::ptrdiff_t(i), r.begin() + std::ptrdiff_t(end));
        i = end;
    }
    return r;
}

// Goes through the records as the authoring tool does; where a record breaks,
// it goes on at the next NEW or END line, as the check does, so that every
// problem is found. Each line becomes a line of the saver's file, as well as
// it can.
class Converter {
public:
    Converter(std::vector<Text> lines, std::vector<QuotationProblem> problems)
        : lines_(std::move(lines)), out_(lines_.size())
    {
        for (QuotationProblem& p : problems)
            Problem(size_t(p.line), std::move(p.what));
    }

    Utf8Conversion Run()
    {
        Records();
        Utf8Conversion result;
        for (const std::string& line : out_)
            result.file += line + "\r\n";
        result.file.resize((result.file.size() + 511) / 512 * 512, '\0');
        result.problems = std::move(problems_);
        std::stable_sort(result.problems.begin(), result.problems.end(),
                         [](const QuotationProblem& a, const QuotationProblem& b) { return a.line < b.line; });
        return result;
    }

private:
    // A line's first problem; what follows from it on the same line (a source
    // that ends inside a record, found again at the next marker) is not said.
    void Problem(size_t line, std::string what)
    {
        if (std::none_of(problems_.begin(), problems_.end(),
                         [&](const QuotationProblem& p) { return p.line == int(line); }))
            problems_.push_back({int(line), false, std::move(what)});
    }

    // The next line of a record; its length is a problem when it is more
    // than `limit` characters. Null at the end of the source.
    const Text* Take(const std::string& what, size_t limit)
    {
        if (next_ >= lines_.size()) {
            Problem(next_ + 1, "the source ends inside a record, where its " + what + " should be");
            return nullptr;
        }
        const Text* line = &lines_[next_++];
        if (line->size() > limit)
            Problem(next_, "the " + what + " has " + std::to_string(line->size()) + " characters, more than " +
                               std::to_string(limit));
        return line;
    }

    // Line `number` in Windows-1252; a character the code page lacks is a
    // problem, unless the line is only carried over from a broken record.
    void Ansi(size_t number, bool said = true)
    {
        std::string& bytes = out_[number - 1];
        bytes.clear();
        for (const char32_t c : lines_[number - 1]) {
            const std::optional<char> b = Cp1252(c);
            if (!b && said)
                Problem(number, Shown(c) + " is not a character of Windows-1252");
            bytes += b.value_or(kUnstored);
        }
    }

    bool Plain(const std::string& what, size_t limit)
    {
        if (!Take(what, limit))
            return false;
        Ansi(next_);
        return true;
    }

    // A count line: its count of text lines; nothing when it has none that
    // the record can go on with.
    std::optional<unsigned> Count(const std::string& what)
    {
        const Text* line = Take(what, kNumbersLimit);
        if (!line)
            return std::nullopt;
        Ansi(next_);
        const auto first = std::find_if_not(line->begin(), line->end(), IsBlank);
        const Text word(first, std::find_if(first, line->end(), IsBlank));
        const size_t sign = word.empty() || (word[0] != U'+' && word[0] != U'-') ? 0 : 1;
        if (word.size() == sign || !std::all_of(word.begin() + std::ptrdiff_t(sign), word.end(),
                                                [](char32_t c) { return c >= U'0' && c <= U'9'; })) {
            Problem(next_, "the " + what + " begins with no count");
            return std::nullopt;
        }
        unsigned long long n = 0;
        for (size_t i = sign; i < word.size(); ++i)
            n = std::min(n * 10 + (word[i] - U'0'), 1000000000ull);
        const bool negative = sign && word[0] == U'-';
        if (n > kMaxLines || (negative && n != 0)) {
            // The count as the line has it: its characters are a sign and ASCII digits.
            std::string written;
            for (const char32_t c : word)
                written += char(c);
            Problem(next_, "a count of " + written + " lines; 0 to " + std::to_string(kMaxLines) + " are allowed");
            return std::nullopt;
        }
        return unsigned(n);
    }

    bool Hebrew()
    {
        const Text* line = Take("Hebrew line", kTextLimit);
        if (!line)
            return false;
        std::string& bytes = out_[next_ - 1];
        const auto letter = [](char32_t c, size_t first) { return c >= first && c < first + kHebrewLetters; };
        for (const char32_t c : Visual(*line)) {
            if (letter(c, kAlef)) {
                bytes += char(kAlefByte + (c - kAlef));
            } else if (c >= kFirstPlainByte && c <= kLastPlainByte && !letter(c, kAlefByte)) {
                bytes += char(c);
            } else {
                Problem(next_, "cannot store " + Shown(c) + " in a Hebrew line");
                bytes += kUnstored;
            }
        }
        return true;
    }

    // False where the record breaks, or the source ends inside it.
    bool Language(const char* name, bool hebrew)
    {
        if (!Plain(std::string(name) + " face line", kFaceLimit))
            return false;
        const std::optional<unsigned> count = Count(std::string(name) + " count line");
        if (!count)
            return false;
        for (unsigned i = 0; i < *count; ++i)
            if (!(hebrew ? Hebrew() : Plain(std::string(name) + " line", kTextLimit)))
                return false;
        return true;
    }

    bool Record()
    {
        return Language("English", false) && Language("Hebrew", true) && Plain("source face line", kFaceLimit) &&
               Plain("source colour line", kNumbersLimit) && Plain("source line", kTextLimit);
    }

    // After a break that leaves the record's shape unknown: on at the next
    // NEW or END line, the lines between carried over as they are.
    void Resync()
    {
        while (next_ < lines_.size() && lines_[next_].compare(0, 3, U"NEW") != 0 &&
               lines_[next_].compare(0, 3, U"END") != 0)
            Ansi(++next_, false);
    }

    void Records()
    {
        while (true) {
            const Text* marker = Take("marker line", kMarkerLimit);
            if (!marker)
                return;
            Ansi(next_);
            if (marker->compare(0, 3, U"END") == 0)
                break;
            const bool begun = marker->compare(0, 3, U"NEW") == 0;
            if (!begun)
                Problem(next_, "a record begins with NEW");
            if (!begun || !Record())
                Resync();
        }
        // What follows the END line is kept as it is.
        for (size_t i = next_; i < lines_.size(); ++i)
            Ansi(i + 1);
    }

    std::vector<Text> lines_;
    size_t next_ = 0;
    std::vector<std::string> out_; // line N of the saver's file at N - 1
    std::vector<QuotationProblem> problems_;
};

} // namespace

Utf8Conversion QuotationsFromUtf8(std::string_view source)
{
    std::vector<QuotationProblem> problems;
    std::vector<Text> lines = DecodeLines(source, problems);
    return Converter(std::move(lines), std::move(problems)).Run();
}

} // namespace quotes
