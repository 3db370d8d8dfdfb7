// The saver's process: started beside this program, told to end, killed
// when it does not, and ended with the watcher, however the watcher ends.
// What the process did that it should not is said in one line.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <systemd/sd-event.h>
#include <vector>

namespace idle {

class Saver {
public:
    // How long a saver told to end may take before it is killed.
    static constexpr unsigned kGraceMs = 2000;

    enum class Started { Yes, Failed, Missing };

    // `ended` is called from the loop when the process has ended.
    Saver(sd_event* loop, std::vector<std::string> args, std::function<void()> ended);
    ~Saver();

    // Starts the saver; otherwise a one-line reason, and Missing when its
    // program is not there to run.
    Started Start(std::string& error);
    // Asks it to end (SIGTERM), and kills it if it has not within the grace;
    // `ended` follows.
    void Stop();
    // Ends it and waits for it, at the end of the watcher.
    void EndNow();

    bool Running() const { return pid_ > 0; }
    // Whether the saver's program is there to run; a one-line reason when not.
    bool Present(std::string& error) const;

private:
    static int OnExit(sd_event_source* source, const siginfo_t* info, void* self);
    static int OnOverdue(sd_event_source* source, uint64_t usec, void* self);
    // Says how the process ended, when it was not as asked.
    void Tell(const siginfo_t& info) const;

    sd_event* loop_;
    std::vector<std::string> args_; // the program and its arguments
    std::function<void()> ended_;
    pid_t pid_ = -1;
    bool told_ = false;   // it was asked to end
    bool killed_ = false; // it did not, and was killed
    sd_event_source* child_ = nullptr;
    sd_event_source* overdue_ = nullptr;
};

// The saver installed beside this program.
std::string SaverBeside();

} // namespace idle
