/*
 * Carries out what the watcher's rules decide. Each report of the desktop is put to the rules, and
 * the actions they return go through Do, which sets the grace timer and stops or starts the saver.
 * The end of the saver's process comes back as one more event for the rules, so they can ask for a
 * new saver at that point. Beside this, the lock timer and the listener follow the saver as it
 * comes and goes.
 */
#include "idle/session.h"

#include <cstdio>

namespace idle {

Session::Session(sd_event* loop, unsigned waitMs, std::optional<unsigned> lockAfterMs,
                 std::vector<std::string> saverArgs)
    : loop_(loop), waitMs_(waitMs), lockAfterMs_(lockAfterMs), saver_(loop, std::move(saverArgs),
                                                                      [this] {
                                                                          // This comes before the rules are asked: they may
                                                                          // start the next saver at once, and its lock timer
                                                                          // would otherwise be cancelled here.
                                                                          Shows(false);
                                                                          Do(watcher_.SaverEnded());
                                                                      }),
      locker_(loop)
{
}

Session::~Session()
{
    sd_event_source_unref(grace_);
    sd_event_source_unref(lockTime_);
}

void Session::Shows(bool shows)
{
    // Dropping the old timer first makes each saver count from zero, and one that ends early never
    // leads to a lock.
    lockTime_ = sd_event_source_unref(lockTime_);
    // Widened before the multiplication: 5000 ms gives 5000000 microseconds, but 32 bits would
    // overflow above 4294967 ms, about 71 minutes.
    if (shows && lockAfterMs_)
        sd_event_add_time_relative(loop_, &lockTime_, CLOCK_MONOTONIC, uint64_t(*lockAfterMs_) * 1000, 0, OnLockTime,
                                   this);
    if (listener_)
        listener_(shows);
}

int Session::OnLockTime(sd_event_source*, uint64_t, void* self)
{
    Session& session = *static_cast<Session*>(self);
    session.lockTime_ = sd_event_source_unref(session.lockTime_);
    session.locker_.Lock();
    return 0;
}

void Session::Idle() { Do(watcher_.Idle()); }

void Session::Active() { Do(watcher_.Active()); }

void Session::Set(Hold hold, bool on) { Do(watcher_.Set(hold, on)); }

void Session::Gone(const std::string& why)
{
    std::fprintf(stderr, "dovrelin-idle: %s: the session is over\n", why.c_str());
    saver_.EndNow();
    sd_event_exit(loop_, 0);
}

void Session::GiveWay(const std::string& who)
{
    if (givenWay_)
        return;
    givenWay_ = true;
    std::fprintf(stderr,
                 "dovrelin-idle: %s shows its own screen savers when the session is idle: dovrelin-idle gives "
                 "way to it and ends\n",
                 who.c_str());
    saver_.EndNow();
    sd_event_exit(loop_, 0);
}

void Session::Do(Watcher::Actions actions)
{
    if (actions.armGrace) {
        const uint64_t usec = uint64_t(waitMs_) * 1000;
        if (!grace_)
            sd_event_add_time_relative(loop_, &grace_, CLOCK_MONOTONIC, usec, 0, OnGrace, this);
        else {
            // A timer that has fired is switched off, so it needs both a new time and enabling.
            // One still pending is moved: if inhibitors let go twice, the wait counts from the
            // second time.
            sd_event_source_set_time_relative(grace_, usec);
            sd_event_source_set_enabled(grace_, SD_EVENT_ONESHOT);
        }
    }
    if (actions.stop)
        saver_.Stop();
    if (actions.start) {
        std::string error;
        switch (saver_.Start(error)) {
        case Saver::Started::Yes: Shows(true); break;
        case Saver::Started::Missing:
            std::fprintf(stderr, "dovrelin-idle: %s\n", error.c_str());
            // Another try would not find the program either, so the watcher ends with status 2.
            sd_event_exit(loop_, 2);
            break;
        case Saver::Started::Failed:
            std::fprintf(stderr, "dovrelin-idle: %s\n", error.c_str());
            // The rules took the saver as running when they asked for it, so they are told that it
            // ended. This idle spell is already marked as spent, so the inner call starts nothing
            // and the recursion stops there.
            Do(watcher_.SaverEnded());
            break;
        }
    }
}

int Session::OnGrace(sd_event_source*, uint64_t, void* self)
{
    Session& session = *static_cast<Session*>(self);
    session.Do(session.watcher_.GraceOver());
    return 0;
}

} // namespace idle
