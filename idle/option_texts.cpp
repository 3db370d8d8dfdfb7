/*
 * Builds the help text and the manual page from the same option rows, so that a new row appears in
 * both without a change here. Each row's help goes through HelpWithNumbers with the row's own
 * numbers; for the manual page the result then goes through Roff. The prose around the options is
 * written by hand and does not follow the code: the 2 seconds for a slow saver, for example, are
 * not read from Saver::kGraceMs, so a change in behaviour has to be made in the text as well.
 */
#include "idle/options.h"

#include <algorithm>

namespace idle {

using platform::host::HelpWithNumbers;
using platform::host::Roff;

std::string HelpText()
{
    std::string text = VersionLine() + "\n" +
                       "usage: dovrelin-idle [options] [-- saver options]\n"
                       "Starts the Dovrelin screen saver when the session has been idle, and waits\n"
                       "again once it has ended. Words after -- go to the saver (see dovrelin --help).\n\n"
                       "options:\n";
    for (const OptionRow& o : OptionRows()) {
        // A row without a value has a null pointer there, which must not be added to a string.
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // Pads the left column to 18 characters, or by two spaces if the name is long. "
        // --minutes M" has 13 characters and is filled up to 18; a left part of 17 would become
        // 19, so name and help never touch.
        left.resize(std::max<size_t>(left.size() + 2, 18), ' ');
        text += left + HelpWithNumbers(o.help, o.numbers) + "\n";
    }
    return text;
}

std::string ManualPage()
{
    // In man markup .TP takes the next line as the term and what follows as its indented text, so
    // the term must stay on one line.
    const auto entry = [](const std::string& term, const std::string& text) {
        return ".TP\n.B " + Roff(term) + "\n" + Roff(text) + "\n";
    };
    // These headings are markup already, with hyphens and font changes escaped by hand; only plain
    // prose is passed through Roff. The first literal is made a std::string because two literals
    // cannot be joined with +.
    std::string man =
        std::string(".TH DOVRELIN\\-IDLE 1 \"\" \"Dovrelin ") + DOVRELIN_VERSION + "\" \"User commands\"\n.nh\n" +
        ".SH NAME\ndovrelin\\-idle \\- start the Dovrelin screen saver when the session is idle\n" +
        ".SH SYNOPSIS\n.B dovrelin\\-idle\n[\\fIoptions\\fR] [\\fB\\-\\-\\fR \\fIsaver options\\fR]\n" +
        ".SH DESCRIPTION\n" +
        Roff("dovrelin-idle waits until the session has been idle for the time given, starts dovrelin (the one "
             "installed beside it), and waits again once the saver has ended. It learns of idleness from the "
             "desktop: the Wayland protocols ext-idle-notify-v1 or org_kde_kwin_idle, GNOME's "
             "org.gnome.Mutter.IdleMonitor, or the X server's IDLETIME counter. It starts no saver while a "
             "program holds the screen saver off: a Wayland idle inhibitor, an Inhibit call on "
             "org.freedesktop.ScreenSaver (which it offers on the session bus when no other program does; an "
             "inhibit ends when its caller leaves the bus) or, on GNOME, an idle inhibitor of the session "
             "manager. When the desktop locks or blanks the screen itself, the saver gives way. Where a screen saver "
             "daemon that shows savers of its own runs (XScreenSaver on the X display, MATE's mate-screensaver, "
             "Xfce's xfce4-screensaver), the watcher says so and ends, whether the daemon was there first or "
             "started later. With --lock-after it asks logind to lock the session once the saver has shown that "
             "long; the desktop's own locker, which logind tells, does the locking. A saver that ends other than as "
             "asked is said in one line; one that does not end within 2 seconds of being told is killed. One "
             "watcher runs for each display, however DISPLAY or WAYLAND_DISPLAY spells it; SIGTERM ends it and the "
             "saver it started.") +
        "\n.SH OPTIONS\n";
    // The font changes around the value are added outside Roff, as they are markup and not text to
    // be shown.
    for (const OptionRow& o : OptionRows())
        man += ".TP\n.B " + Roff(o.name) + (o.value ? " \\fI" + Roff(o.value) + "\\fR" : "") + "\n" +
               Roff(HelpWithNumbers(o.help, o.numbers)) + "\n";
    // These agree with main: Fail returns 2, while a display that already has a watcher leaves the
    // result at 0.
    man += ".SH EXIT STATUS\n" +
           entry("0", "ended by a signal, the session ended, a watcher already runs, or another screen saver "
                      "daemon runs") +
           entry("2", "a bad option, the desktop tells no program when the session is idle, or the saver's program "
                      "is gone");
    man += ".SH FILES\n" +
           entry("/usr/lib/systemd/user/dovrelin-idle.service",
                 "starts it at login where systemd runs the graphical session (GNOME, KDE Plasma): it comes enabled "
                 "for graphical-session.target; systemctl --user mask --now dovrelin-idle.service keeps it from "
                 "starting") +
           entry("/etc/xdg/autostart/dovrelin-idle.desktop",
                 "starts it at login where the session starts XDG autostart entries itself (Xfce, LXQt, Openbox); "
                 "systemd's autostart generator and GNOME's session manager skip it, so that one of the two starts "
                 "it in any session") +
           entry("$XDG_RUNTIME_DIR/dovrelin-idle-*.lock", "held while a watcher runs for a display");
    // .BR alternates bold and roman, so the name is bold and its section number is not.
    return man + ".SH SEE ALSO\n.BR dovrelin (6)\n";
}

} // namespace idle
