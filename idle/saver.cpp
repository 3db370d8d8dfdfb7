#include "idle/saver.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace idle {
namespace {

// The child's status when exec fails: it has said why itself.
constexpr int kCannotRun = 127;

void SayKilled()
{
    std::fprintf(stderr, "dovrelin-idle: the saver did not end within %u s of being told: killed\n",
                 Saver::kGraceMs / 1000);
}

} // namespace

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

bool Saver::Present(std::string& error) const
{
    if (access(args_[0].c_str(), X_OK) == 0)
        return true;
    error = "the saver " + args_[0] + " is gone (" + std::strerror(errno) + "): the watcher ends";
    return false;
}

Saver::Started Saver::Start(std::string& error)
{
    // A package removed under a running watcher: nothing left to start.
    if (!Present(error))
        return Started::Missing;
    std::vector<char*> argv;
    for (std::string& a : args_)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start the saver: ") + std::strerror(errno);
        return Started::Failed;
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
        _exit(kCannotRun);
    }
    pid_ = pid;
    told_ = killed_ = false;
    sd_event_add_child(loop_, &child_, pid, WEXITED, OnExit, this);
    return Started::Yes;
}

void Saver::Tell(const siginfo_t& info) const
{
    if (killed_)
        SayKilled();
    else if (info.si_code == CLD_EXITED && info.si_status != 0 && info.si_status != kCannotRun)
        std::fprintf(stderr, "dovrelin-idle: the saver ended with exit status %d\n", info.si_status);
    else if ((info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) && !(told_ && info.si_status == SIGTERM))
        std::fprintf(stderr, "dovrelin-idle: the saver was ended by signal %d (%s)%s\n", info.si_status,
                     strsignal(info.si_status), info.si_code == CLD_DUMPED ? ", core dumped" : "");
}

int Saver::OnExit(sd_event_source*, const siginfo_t* info, void* self)
{
    Saver& saver = *static_cast<Saver*>(self);
    saver.child_ = sd_event_source_unref(saver.child_);
    saver.overdue_ = sd_event_source_unref(saver.overdue_);
    saver.pid_ = -1;
    saver.Tell(*info);
    saver.ended_();
    return 0;
}

void Saver::Stop()
{
    if (pid_ <= 0 || told_)
        return;
    told_ = true;
    kill(pid_, SIGTERM);
    sd_event_add_time_relative(loop_, &overdue_, CLOCK_MONOTONIC, uint64_t(kGraceMs) * 1000, 0, OnOverdue, this);
}

int Saver::OnOverdue(sd_event_source*, uint64_t, void* self)
{
    // It may be stopped or hung; SIGKILL ends it either way, and OnExit follows.
    Saver& saver = *static_cast<Saver*>(self);
    saver.overdue_ = sd_event_source_unref(saver.overdue_);
    saver.killed_ = true;
    kill(saver.pid_, SIGKILL);
    return 0;
}

void Saver::EndNow()
{
    overdue_ = sd_event_source_unref(overdue_);
    if (pid_ <= 0)
        return;
    child_ = sd_event_source_unref(child_);
    kill(pid_, SIGTERM);
    for (unsigned waited = 0; waited < kGraceMs; waited += 100) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        usleep(100000);
    }
    SayKilled();
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace idle
