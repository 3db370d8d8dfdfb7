#include "idle/saver.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace idle {

std::string SaverBeside()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "dovrelin";
    const std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + "dovrelin";
}

Saver::Saver(sd_event* loop, std::vector<std::string> args, std::function<void()> ended)
    : loop_(loop), args_(std::move(args)), ended_(std::move(ended))
{
}

Saver::~Saver() { EndNow(); }

bool Saver::Start(std::string& error)
{
    std::vector<char*> argv;
    for (std::string& a : args_)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start the saver: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // The saver ends with the watcher, even one that was killed; it gets
        // neither the watcher's blocked signals nor its connections.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        close_range(3, ~0u, 0);
        // The saver keeps no idle inhibitor of its own (SDL's default): the
        // desktop goes on telling the watcher about input while it shows.
        setenv("SDL_VIDEO_ALLOW_SCREENSAVER", "1", 1);
        execv(argv[0], argv.data());
        const std::string line =
            std::string("dovrelin-idle: cannot run ") + argv[0] + ": " + std::strerror(errno) + "\n";
        (void)!write(2, line.data(), line.size());
        _exit(2);
    }
    pid_ = pid;
    sd_event_add_child(loop_, &child_, pid, WEXITED, OnExit, this);
    return true;
}

int Saver::OnExit(sd_event_source*, const siginfo_t*, void* self)
{
    Saver& saver = *static_cast<Saver*>(self);
    saver.child_ = sd_event_source_unref(saver.child_);
    saver.pid_ = -1;
    saver.ended_();
    return 0;
}

void Saver::Stop()
{
    if (pid_ > 0)
        kill(pid_, SIGTERM);
}

void Saver::EndNow()
{
    if (pid_ <= 0)
        return;
    child_ = sd_event_source_unref(child_);
    kill(pid_, SIGTERM);
    // The saver cleans up within a moment of SIGTERM; one that does not is killed.
    for (int tenth = 0; tenth < 50; ++tenth) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        usleep(100000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace idle
