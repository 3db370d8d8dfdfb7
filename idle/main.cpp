// dovrelin-idle: waits for the session to be idle, starts the saver, and
// waits again once it has ended.
#include "idle/bus_services.h"
#include "idle/options.h"
#include "idle/saver.h"
#include "idle/session.h"
#include "idle/single.h"
#include "idle/sources.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

namespace {

// The result is the exit status for a failed start, so callers can return it directly.
int Fail(const std::string& line)
{
    std::fprintf(stderr, "dovrelin-idle: %s\n", line.c_str());
    return 2;
}

// Help and the version reached stdout: lost to a full disk they are a
// failure; a pipe whose reader left is a normal end.
int Written(const std::string& text)
{
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    return errno == EPIPE ? 0 : Fail(std::string("cannot write to standard output: ") + std::strerror(errno));
}

int OnSignal(sd_event_source* source, const signalfd_siginfo*, void*)
{
    // This only makes sd_event_loop return; main then goes on to its own cleanup, and the process
    // ends with status 0.
    sd_event_exit(sd_event_source_get_event(source), 0);
    return 0;
}

// The first desktop that reports idleness: a Wayland compositor's own
// protocol, GNOME's monitor (Mutter offers no protocol), the X server.
std::unique_ptr<idle::Source> OpenSource(sd_event* loop, sd_bus* bus, unsigned waitMs, idle::Reports& reports,
                                         std::string& why)
{
    // Each attempt gets its own string, because the final message lists all three reasons when
    // none succeeds.
    std::string wayland, mutter, x11;
    std::unique_ptr<idle::Source> source = idle::OpenWayland(loop, waitMs, reports, wayland);
    if (!source)
        source = idle::OpenMutter(bus, waitMs, reports, mutter);
    if (!source)
        source = idle::OpenX11(loop, waitMs, reports, x11);
    if (!source)
        why = "this desktop tells no program when the session is idle (" + wayland + "; " + mutter + "; " + x11 + ")";
    return source;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<idle::Options> options =
        idle::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options)
        return Fail(error);
    if (options->help)
        return Written(idle::HelpText());
    if (options->version)
        return Written(idle::VersionLine() + "\n");

    // The loop takes these signals, and the saver's ending, as events.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&signals, s);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    sd_event* loop = nullptr;
    if (sd_event_new(&loop) < 0)
        return Fail("cannot make an event loop");
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sd_event_add_signal(loop, nullptr, s, OnSignal, nullptr);

    // Without a session bus the watcher still works; no program can hold it off.
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0 || sd_bus_attach_event(bus, loop, SD_EVENT_PRIORITY_NORMAL) < 0)
        bus = sd_bus_unref(bus);

    std::vector<std::string> saver = {idle::SaverBeside()};
    saver.insert(saver.end(), options->saverArgs.begin(), options->saverArgs.end());
    int result = 0;
    {
        idle::Session session(loop, options->WaitMs(), options->LockAfterMs(), saver);
        std::unique_ptr<idle::Source> source = OpenSource(loop, bus, options->WaitMs(), session, error);
        if (!session.SaverPresent(error))
            result = Fail(error);
        else if (!source)
            result = Fail(error);
        else if (const idle::Claim claim = idle::ClaimDisplay(source->Display(), error); claim == idle::Claim::Failed)
            result = Fail(error);
        else if (claim == idle::Claim::Taken)
            std::fprintf(stderr, "dovrelin-idle: a watcher already runs for %s\n", source->Display().c_str());
        else {
            idle::BusServices services(loop, bus, session, !source->OnSessionBus());
            session.OnRunning([&services](bool running) { services.Running(running); });
            result = std::max(sd_event_loop(loop), 0);
            session.OnRunning(nullptr);
        }
    }
    idle::ReleaseDisplay();
    sd_bus_flush_close_unref(bus);
    sd_event_unref(loop);
    return result;
}
