// Other users, for the attacks one local user makes on another: user ids that
// no account has, which a child process takes on. Only the superuser can
// switch users, so these tests run where the suite runs as root.
#pragma once

#include <grp.h>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

struct TestUser {
    uid_t id;

    // The n-th user of this test process (each test runs in a process of its
    // own, so no two tests share one), or nothing when users cannot be switched.
    static std::optional<TestUser> Make(unsigned n)
    {
        if (geteuid() != 0)
            return std::nullopt;
        return TestUser{uid_t(2000000000u + unsigned(getpid() % 100000) * 8u + n)};
    }
    // In a child process: becomes this user, with a group of the same number.
    void Become() const
    {
        if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0)
            _exit(126);
    }
};

// Why a test of two users is skipped.
inline constexpr const char* kNeedsTwoUsers =
    "skipped: another user is needed, and the suite switches users only when it runs as root";
