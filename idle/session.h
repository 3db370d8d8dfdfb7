// The watcher at work: the reports of the desktop go to the rules, and what
// the rules say is done: the saver started or ended, the grace timer set.
#pragma once

#include "idle/locker.h"
#include "idle/saver.h"
#include "idle/watcher.h"

#include <functional>
#include <optional>
#include <string>
#include <systemd/sd-event.h>
#include <vector>

namespace idle {

// What the desktop's reporters tell the watcher.
class Reports {
public:
    virtual void Idle() = 0;
    virtual void Active() = 0;
    virtual void Set(Hold hold, bool on) = 0;
    // The display went away: the session is over.
    virtual void Gone(const std::string& why) = 0;
    // Another screen saver daemon runs the session's idle (`who`, and where):
    // the watcher gives way to it and ends.
    virtual void GiveWay(const std::string& who) = 0;
    // Whether the saver shows.
    virtual bool Running() const = 0;

protected:
    ~Reports() = default;
};

class Session final : public Reports {
public:
    // With `lockAfterMs`, the session is asked to lock once the saver has shown that long.
    Session(sd_event* loop, unsigned waitMs, std::optional<unsigned> lockAfterMs, std::vector<std::string> saverArgs);
    ~Session();

    void Idle() override;
    void Active() override;
    void Set(Hold hold, bool on) override;
    void Gone(const std::string& why) override;
    void GiveWay(const std::string& who) override;
    bool Running() const override { return saver_.Running(); }
    // Whether the saver can be started at all; a one-line reason when not.
    bool SaverPresent(std::string& error) const { return saver_.Present(error); }

    // Called when the saver starts (true) or ends (false).
    void OnRunning(std::function<void(bool)> listener) { listener_ = std::move(listener); }

private:
    void Do(Watcher::Actions actions);
    static int OnGrace(sd_event_source* source, uint64_t usec, void* self);
    static int OnLockTime(sd_event_source* source, uint64_t usec, void* self);
    void Shows(bool shows);

    sd_event* loop_;
    unsigned waitMs_;
    Watcher watcher_;
    std::optional<unsigned> lockAfterMs_;
    Saver saver_;
    Locker locker_;
    sd_event_source* grace_ = nullptr;
    sd_event_source* lockTime_ = nullptr;
    bool givenWay_ = false;
    std::function<void(bool)> listener_;
};

} // namespace idle
