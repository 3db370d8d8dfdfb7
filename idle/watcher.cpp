#include "idle/watcher.h"

namespace idle {

Watcher::Actions Watcher::Idle()
{
    idle_ = true;
    return Settle({});
}

Watcher::Actions Watcher::Active()
{
    idle_ = false;
    spent_ = false;
    return Settle({});
}

Watcher::Actions Watcher::Set(Hold hold, bool on)
{
    const bool inhibited = holds_ & kInhibitors;
    holds_ = on ? holds_ | unsigned(hold) : holds_ & ~unsigned(hold);
    Actions actions;
    if (!inhibited && (holds_ & kInhibitors))
        spent_ = false; // a saver it ends may come again once the inhibitor lets go
    if (inhibited && !(holds_ & kInhibitors)) {
        // A video that just ended is no reason to show the saver at once:
        // the session has to be idle for one more wait.
        grace_ = true;
        actions.armGrace = true;
    }
    return Settle(actions);
}

Watcher::Actions Watcher::SaverEnded()
{
    running_ = false;
    stopping_ = false;
    return Settle({});
}

Watcher::Actions Watcher::GraceOver()
{
    grace_ = false;
    return Settle({});
}

Watcher::Actions Watcher::Settle(Actions actions)
{
    if (running_) {
        if ((holds_ || !idle_) && !stopping_) {
            stopping_ = true;
            actions.stop = true;
        }
        return actions;
    }
    if (!idle_ || spent_ || grace_ || (holds_ & kInhibitors))
        return actions;
    // Idle and free: the saver comes, unless the desktop blanks the screen
    // itself, which then has this idle spell.
    spent_ = true;
    if (!(holds_ & kBlankers)) {
        running_ = true;
        actions.start = true;
    }
    return actions;
}

} // namespace idle
