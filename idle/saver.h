// The saver's process: started beside this program, told to end, and ended
// with it, however the watcher ends.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <systemd/sd-event.h>
#include <vector>

namespace idle {

class Saver {
public:
    // `ended` is called from the loop when the process has ended.
    Saver(sd_event* loop, std::vector<std::string> args, std::function<void()> ended);
    ~Saver();

    // Starts the saver; false with a one-line reason when it cannot.
    bool Start(std::string& error);
    // Asks it to end (SIGTERM); `ended` follows.
    void Stop();
    // Ends it and waits for it, at the end of the watcher.
    void EndNow();

    bool Running() const { return pid_ > 0; }

private:
    static int OnExit(sd_event_source* source, const siginfo_t* info, void* self);

    sd_event* loop_;
    std::vector<std::string> args_; // the program and its arguments
    std::function<void()> ended_;
    pid_t pid_ = -1;
    sd_event_source* child_ = nullptr;
};

// The saver installed beside this program.
std::string SaverBeside();

} // namespace idle
