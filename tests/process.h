// Running the built program, as a user would, in folders of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Whether the program is built with the sanitizers, which reserve address
// space and open descriptors of their own: limits on either mean other
// things then.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// A temporary folder, and a system folder and a temporary-files folder in it.
struct Sandbox {
    std::filesystem::path root, system, temp;
    Sandbox()
    {
        char pattern[] = "/tmp/dovrelin-test-XXXXXX";
        root = mkdtemp(pattern);
        system = root / "system";
        temp = root / "temp";
        std::filesystem::create_directory(temp);
    }
    ~Sandbox()
    {
        std::error_code ignored;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root, ignored);
    }
    // The files in a folder, by name.
    static std::vector<std::string> Files(const std::filesystem::path& dir)
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(dir, ignored))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Environment() const
    {
        return {"DOVRELIN_SYSTEM_DIR=" + system.string(), "TMPDIR=" + temp.string()};
    }
};

struct Outcome {
    int exitCode = -1; // -1: killed or still running
    std::string out, err;
};

// The arguments with --headless first: the program on the headless back end,
// which needs no screen, as a test asks for it.
inline std::vector<std::string> Headless(std::vector<std::string> args)
{
    args.insert(args.begin(), "--headless");
    return args;
}

class Program {
public:
    // Starts the program with these arguments (the back end as they pick
    // it: see Headless) and extra environment;
    // `setUp` runs in the new process just before the program starts.
    Program(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::function<void()>& setUp = nullptr)
    {
        out_ = std::tmpfile();
        err_ = std::tmpfile();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fileno(out_), 1);
            dup2(fileno(err_), 2);
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            if (setUp)
                setUp();
            std::vector<char*> argv;
            static std::string binary = DOVRELIN_BINARY;
            argv.push_back(binary.data());
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Program()
    {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::fclose(out_);
        std::fclose(err_);
    }
    void Signal(int sig) { kill(pid_, sig); }
    // Whether the program still runs.
    bool Running()
    {
        siginfo_t info{};
        return !done_ && waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    // Waits for the end, at most `seconds`; a program still running then is killed.
    Outcome Wait(double seconds = 60)
    {
        Outcome o;
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                ADD_FAILURE() << "the program did not end within " << seconds << " s";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        done_ = true;
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.out = Read(out_);
        o.err = Read(err_);
        return o;
    }

private:
    static std::string Read(FILE* f)
    {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        for (int c; (c = std::fgetc(f)) != EOF;)
            s += char(c);
        return s;
    }
    pid_t pid_ = -1;
    bool done_ = false;
    FILE* out_;
    FILE* err_;
};

inline Outcome RunProgram(const std::vector<std::string>& args, const Sandbox& box, double seconds = 60)
{
    Program p(args, box.Environment());
    return p.Wait(seconds);
}

// Waits until `done` says yes, at most `seconds`; whether it did.
inline bool WaitFor(const std::function<bool()>& done, double seconds = 20)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The saver's own files while it runs in a system folder.
inline bool Installed(const std::filesystem::path& system)
{
    std::error_code ignored;
    return std::filesystem::exists(system / "dvhebtmp.fot", ignored);
}

inline bool OneLine(const std::string& err) { return std::count(err.begin(), err.end(), '\n') == 1; }

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
