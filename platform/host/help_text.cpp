/*
 * Builds the usage text from a fixed head, one line for each row of the option table that has a
 * help text, and a fixed tail.
 */
#include "platform/host/option_texts.h"

#include "platform/host/options.h"

#include <algorithm>

namespace platform::host {

std::string HelpText()
{
    std::string text = "usage: dovrelin [host options] [saver command line]\n"
                       "The saver command line is the Windows one: /c or -c shows the About box,\n"
                       "anything else runs the saver.\n\nhost options:\n";
    for (const OptionRow<Options>& o : HostOptionRows()) {
        if (!o.help)
            continue;
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // Pads the left column to 24 characters, or by two spaces when it is longer than 22: 10
        // characters become 24, 30 become 32.
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        text += left + HelpWithNumbers(o.help, o.numbers) + "\n";
    }
    text += "XScreenSaver's -mono, -install, -noinstall, -visual V, -fps, -no-fps, -geometry G\n"
            "and -pair are accepted and ignored; its options take one dash or two.\n";
    return text;
}

} // namespace platform::host
