// The road a user's file walks, each step once: read, made into the saver's
// format when it is UTF-8, checked, measured, reported.
#include "quotes/quotes.h"

#include "platform/font_probe.h"
#include "platform/user_file.h"
#include "quotes/check.h"
#include "quotes/measure.h"
#include "quotes/utf8.h"

#include <algorithm>
#include <cctype>

namespace quotes {
namespace {

// A UTF-8 file may take up to four bytes for a character of the saver's.
constexpr size_t kMaxUtf8Bytes = 4 * kMaxQuotationBytes;

// "NAME:LINE: what", or "NAME: what" for the file as a whole.
std::string Reported(const std::string& name, const QuotationProblem& p)
{
    std::string line = name;
    if (p.line)
        line.append(":").append(std::to_string(p.line));
    line += p.warning ? ": warning: " : ": ";
    return line + p.what;
}

} // namespace

QuotationFormat FormatOfName(const std::string& name)
{
    const std::string ending = ".inp";
    const bool saver = name.size() >= ending.size() &&
                       std::equal(ending.begin(), ending.end(), name.end() - ptrdiff_t(ending.size()),
                                  [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return saver ? QuotationFormat::Saver : QuotationFormat::Utf8;
}

TakenQuotations TakeQuotations(const std::string& name, std::string_view fileBytes, QuotationFormat format,
                               std::span<const unsigned char> hebrewFont)
{
    TakenQuotations result;
    std::vector<QuotationProblem> problems;
    if (format == QuotationFormat::Saver) {
        result.bytes = fileBytes;
    } else {
        Utf8Conversion made = QuotationsFromUtf8(fileBytes);
        result.bytes = std::move(made.file);
        problems = std::move(made.problems);
    }
    const bool made = problems.empty();
    const platform::FontProbe fonts(hebrewFont);
    QuotationCheck check = CheckQuotations(result.bytes, fonts.OwnGlyphs());
    if (!check.Refused())
        WarnOfWideLines(check, fonts);
    // The check of what could be made finds the rest; a line that could not
    // be made is said once, as the conversion says it. The check reads the
    // zero fill after the last line as a line: when the source ends inside a
    // record, the conversion has said all there is of the end.
    const int lastLine = int(std::count(result.bytes.begin(), result.bytes.end(), '\n'));
    const size_t said = problems.size();
    const auto saidAlready = [&](const QuotationProblem& p) {
        return std::any_of(problems.begin(), problems.begin() + ptrdiff_t(said), [&](const QuotationProblem& m) {
            return m.line == p.line || (m.line > lastLine && p.line > lastLine);
        });
    };
    for (const QuotationProblem& p : check.problems)
        if (!saidAlready(p))
            problems.push_back(p);
    std::stable_sort(problems.begin(), problems.end(),
                     [](const QuotationProblem& a, const QuotationProblem& b) { return a.line < b.line; });
    for (const QuotationProblem& p : problems)
        result.report.push_back(Reported(name, p));
    result.taken = made && !check.Refused();
    return result;
}

TakenQuotations TakeQuotationFile(const std::string& path, const std::string& name, QuotationFormat format,
                                  std::span<const unsigned char> hebrewFont)
{
    const size_t most = format == QuotationFormat::Saver ? kMaxQuotationBytes : kMaxUtf8Bytes;
    const platform::UserFile file = platform::ReadUserFile(path, most);
    if (file.status == platform::UserFile::Status::Read)
        return TakeQuotations(name, file.bytes, format, hebrewFont);
    TakenQuotations refused;
    if (file.status == platform::UserFile::Status::TooLarge)
        refused.report.push_back(
            Reported(name, {0, false,
                            file.size ? TooLargeAFile(file.size, most)
                                      : "the file holds more than " + std::to_string(most) + " bytes; at most " +
                                            std::to_string(most) + " are taken"}));
    else
        refused.unreadable = "cannot read the quotation file " + path + ": " + file.error;
    return refused;
}

} // namespace quotes
