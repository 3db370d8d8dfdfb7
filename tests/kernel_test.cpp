/*
 * Checks that the platform makes its files for their owner alone, takes a planted link away
 * instead of writing through it, and accepts a system folder only when it is private. Each test
 * works in a Sandbox of its own and points the platform there by an environment variable, set
 * before the first call and unset at the end.
 */
#include "platform/win31.h"
#include "tests/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Kernel, FilesAreMadeSafely)
{
    Sandbox box;
    setenv("TMPDIR", box.temp.c_str(), 1);
    char name[144];
    const UINT n = GetTempFileName(0, "dvtest", 0, name);
    ASSERT_NE(n, 0u);
    // Only three letters of the prefix are used, and the returned number is the file's: 0x1A2B
    // would give /~dvt1A2B.TMP.
    char expected[64];
    std::snprintf(expected, sizeof expected, "/~dvt%04X.TMP", n);
    EXPECT_EQ(std::string(name), box.temp.string() + expected);
    struct stat st;
    ASSERT_EQ(stat(name, &st), 0);
    EXPECT_EQ(st.st_size, 0) << "made, empty";
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    char other[144];
    ASSERT_NE(GetTempFileName(0, "dvt", 0, other), 0u);
    EXPECT_STRNE(name, other);

    // A link planted where a file is made is taken away, never followed.
    const auto victim = box.root / "victim";
    {
        // The unnamed stream closes at the end of the statement, so the bytes are in the file
        // before the link is made.
        std::ofstream(victim) << "keep";
    }
    const auto planted = box.temp / "planted";
    std::filesystem::create_symlink(victim, planted);
    const HFILE h = _lcreat(planted.c_str(), 0);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_hwrite(h, "new", 3), 3);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(ReadBytes(victim), "keep");
    EXPECT_EQ(ReadBytes(planted), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(planted));
    // A file left by an earlier run is replaced.
    const HFILE again = _lcreat(planted.c_str(), 0);
    _hwrite(again, "x", 1);
    _lclose(again);
    EXPECT_EQ(ReadBytes(planted), "x");
    unsetenv("TMPDIR");
    unlink(name);
    unlink(other);
}

TEST(Kernel, SystemFolderIsPrivate)
{
    Sandbox box;
    setenv("DOVRELIN_SYSTEM_DIR", box.system.c_str(), 1);
    char dir[144];
    const UINT n = GetSystemDirectory(dir, sizeof dir);
    EXPECT_EQ(std::string(dir, n), box.system.string());
    struct stat st;
    ASSERT_EQ(lstat(dir, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_GT(GetSystemDirectory(dir, 4), 4u) << "too small a buffer: the size it needs";

    // A folder that others may write to, or a link, is refused.
    chmod(box.system.c_str(), 0777);
    EXPECT_EQ(GetSystemDirectory(dir, sizeof dir), 0u);
    // The mode is put right again so that the link alone can be the reason for the next refusal.
    chmod(box.system.c_str(), 0700);
    const auto link = box.root / "link";
    std::filesystem::create_directory_symlink(box.system, link);
    setenv("DOVRELIN_SYSTEM_DIR", link.c_str(), 1);
    EXPECT_EQ(GetSystemDirectory(dir, sizeof dir), 0u);
    unsetenv("DOVRELIN_SYSTEM_DIR");
}

} // namespace
