/*
 * Builds, as one string, the XML that tells XScreenSaver how to run the saver and which controls
 * to show for it. The controls follow the host's option rows in their order, so the same table
 * that defines an option also gives its range, default and labels here.
 */
#include "platform/host/option_texts.h"

#include "platform/host/options.h"

namespace platform::host {
namespace {

// Goes over the original text once, so the ampersand that a replacement brings in is not itself
// escaped again.
std::string Xml(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string(1, c);
    return out;
}

// A slider's number with a point, so that XScreenSaver's slider moves
// smoothly: of whole numbers alone it makes a slider of whole steps.
std::string SliderNumber(double n)
{
    // "5" becomes "5.0", while "2.5" is left as it is.
    const std::string text = NumberText(n);
    return text.find('.') == std::string::npos ? text + ".0" : text;
}

} // namespace

std::string XScreenSaverConfig()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n"
                      "<screensaver name=\"dovrelin\" _label=\"Dovrelin\">\n\n"
                      "  <command arg=\"--root\"/>\n\n";
    for (const OptionRow<Options>& o : HostOptionRows()) {
        const Offer& f = o.offer;
        // A row without an id gets no control here.
        if (!f.id)
            continue;
        // XScreenSaver puts the chosen value where the percent sign stands in arg. A slider's row
        // must have numbers, and its low end serves as the default when it names no initial value.
        // A kind other than slider or file adds nothing.
        if (f.kind == Offer::Slider)
            xml += std::string("  <number id=\"") + f.id + "\" type=\"slider\" arg=\"" + o.name + " %\"\n" +
                   "          _label=\"" + f.label + "\" _low-label=\"" + f.lowLabel + "\" _high-label=\"" +
                   f.highLabel + "\"\n" + "          low=\"" + SliderNumber(o.numbers->low) + "\" high=\"" +
                   SliderNumber(o.numbers->high) + "\" default=\"" +
                   SliderNumber(o.numbers->initial.value_or(o.numbers->low)) + "\"/>\n\n";
        else if (f.kind == Offer::File)
            xml += std::string("  <file id=\"") + f.id + "\" _label=\"" + f.label + "\" arg=\"" + o.name + " %\"/>\n\n";
    }
    xml += "  <_description>\n" +
           Xml("Quotations of the Sages: each quotation's characters are strewn along the bottom of "
               "a black screen and glide, one by one, into centred lines of English, Hebrew and "
               "the source. A Windows 3.1 screen saver, rebuilt for Linux.") +
           "\n  </_description>\n</screensaver>\n";
    return xml;
}

} // namespace platform::host
