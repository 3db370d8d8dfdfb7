/*
 * Builds the manual page as one string of roff source: fixed sections around an option list made
 * from the rows of HostOptionRows, so the list follows that table. Macro lines are written
 * directly, while the longer texts go through Roff. A macro must start its line, so each piece
 * ends in a newline before the next macro.
 */
#include "platform/host/option_texts.h"

#include "platform/host/options.h"

namespace platform::host {

std::string ManualPage(const std::string& version)
{
    // The version goes into a quoted .TH argument as it is, so a double quote in it would end the
    // argument early. The .nh turns hyphenation off.
    std::string man = ".TH DOVRELIN 6 \"\" \"Dovrelin " + version + "\" \"Screen savers\"\n.nh\n" +
                      ".SH NAME\ndovrelin \\- quotations of the Sages, gliding into place\n" +
                      ".SH SYNOPSIS\n.B dovrelin\n[\\fIhost options\\fR] [\\fIsaver command line\\fR]\n" +
                      ".SH DESCRIPTION\n" +
                      Roff("Each quotation's characters are strewn along the bottom of a black screen and glide, "
                           "one by one, into centred lines: English, then Hebrew, then the source. Four seconds "
                           "later the picture scrolls up and the next quotation comes. A key press or a mouse "
                           "move ends it. The saver command line is the Windows one: /c or -c shows the About "
                           "box; anything else runs the saver.") +
                      "\n.SH OPTIONS\n";
    for (const OptionRow<Options>& o : HostOptionRows()) {
        // A row without help text gets no entry in the page.
        if (!o.help)
            continue;
        // After .TP the next line is the hanging tag, and what follows is its indented body. A row
        // with a value shows it in italics after the bold name. HelpWithNumbers runs before Roff,
        // so its result is converted as a whole.
        man += ".TP\n.B " + Roff(o.name) + (o.value ? " \\fI" + Roff(o.value) + "\\fR" : "") + "\n" +
               Roff(HelpWithNumbers(o.help, o.numbers)) + "\n";
    }
    man += ".PP\n" +
           Roff("XScreenSaver's -mono, -install, -noinstall, -visual, -fps, -no-fps, -geometry and -pair are "
                "accepted and ignored; its options take one dash or two.") +
           "\n";
    // Both arguments are plain text. The newline at the end lets entries be chained and a macro
    // follow.
    const auto entry = [](const char* term, const char* text) {
        return ".TP\n.B " + Roff(term) + "\n" + Roff(text) + "\n";
    };
    // Code 2 is what main returns for a bad option or when no back end can be picked, so a change
    // there belongs here too.
    man += ".SH EXIT STATUS\n" +
           entry("0", "the saver ended, showed its About box, or found a copy already running for the same screen") +
           entry("2", "the host could not run it (a bad option, no display to reach, the display gone), or the saver "
                      "could not start (after a line that says why)") +
           entry("3", "one of its diagnostic checks failed (after a message box that says which)");
    man += ".SH ENVIRONMENT\n" + entry("DISPLAY, WAYLAND_DISPLAY", "the display to run on; X11 is tried first") +
           entry("XSCREENSAVER_WINDOW", "with --root, the window to draw into") +
           entry("XDG_RUNTIME_DIR", "holds the folder for the saver's font files when it is the user's own (else "
                                    "/tmp/dovrelin-UID, or ~/.cache/dovrelin-HOST where someone else has that name)") +
           entry("DOVRELIN_SYSTEM_DIR", "a folder to use instead of $XDG_RUNTIME_DIR/dovrelin") +
           entry("TMPDIR", "where the quotation file is written while the saver runs (else /tmp; the private folder "
                           "when every name there is taken)") +
           entry("DOVRELIN_TRACE", "a file to write a line to for each read of the screen, each write to it and each "
                                   "frame shown, with the time in microseconds (for benchmarks)");
    man += ".SH FILES\n" +
           entry("$XDG_RUNTIME_DIR/dovrelin/",
                 "a folder of its own for each screen (each XScreenSaver window) holds dvhebrew.ttf and dvhebtmp.fot "
                 "while the saver runs") +
           entry("$TMPDIR/~dvtXXXX.TMP", "the quotation file while the saver runs") + ".PP\n" +
           Roff("The saver removes all of them when it ends.") + "\n" +
           entry("$XDG_STATE_HOME/dovrelin/show-HASH",
                 "where the last show stopped (~/.local/state/dovrelin/ without XDG_STATE_HOME): the next record and "
                 "the scatter's random state, one file for each quotation file; --from-start neither reads nor writes "
                 "it");
    // .BR sets its arguments in bold and roman by turns: the page's name bold, its section plain.
    return man + ".SH SEE ALSO\n.BR xscreensaver (1),\n.BR xscreensaver\\-settings (1)\n";
}

} // namespace platform::host
