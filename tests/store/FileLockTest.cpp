// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "store/FileLock.h"
#include "store/StoreError.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Each test gets a fresh fixture and so a fresh TempDir member with the "quillock-lock" prefix.
// Path joins a file name onto that directory.
class FileLockTest : public ::testing::Test {
  protected:
    // The joined path is returned as a std::string, because FileLock and the POSIX calls below
    // take plain strings.
    std::string Path(const std::string& name) const { return m_dir / name; }
    testing_support::TempDir m_dir{"quillock-lock"};
};

// Three things are checked while one FileLock is alive: the lock file is a private regular file,
// and a second attempt fails as Locked naming the first holder. Once the holder's scope ends, the
// lock file must be gone.
TEST_F(FileLockTest, TheLockFileIsOwnerOnlyNamesItsHolderAndGoesWithTheLastHolder) {
    const std::string file = Path("vault.qlk");
    const std::string lockFile = FileLock::LockPathOf(file);
    {
        FileLock held(file);
        struct stat st {};
        // lstat does not follow a symlink, so a link at the lock path would fail S_ISREG rather
        // than be judged by its target.
        ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
        // sticky bits. 0600 therefore means read and write for the owner and nothing else.
        EXPECT_EQ(st.st_mode & 07777, 0600u);

        // The name changes after held was constructed. The message is expected to show "Quillock",
        // the name in force when held took the lock.
        FileLock::SetHolderName("quillock-cli");
        try {
            // A zero wait makes the second attempt fail at once instead of waiting for held to be
            // released.
            FileLock second(file, milliseconds(0));
            ADD_FAILURE() << "locked twice";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::Locked);
            // The holder took the lock under the window's name, before the name changed.
            const std::string expected =
                "held by Quillock (process " + std::to_string(::getpid()) + ")";
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
        // SetHolderName is called on the class, so the name outlives this test. This line puts
        // back the name the message above assumes.
        FileLock::SetHolderName("Quillock");
    }
    // symlink_status makes even a dangling link left at the path count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile)));
}

// Three things are planted at the lock path in turn: a dangling link, a link to an empty file, and
// a directory. Each must make the lock fail with WriteFailed, name the lock path in the message,
// and leave the planted object as it was.
TEST_F(FileLockTest, ALinkOrAStrangerAtTheLockFilesNameIsRefused) {
    const std::string file = Path("vault.qlk");
    const std::string lockFile = FileLock::LockPathOf(file);
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const std::vector<Case> cases = {
        {"a link to a missing file", [&] { fs::create_symlink(Path("planted"), lockFile); }},
        {"a link to an existing file",
         [&] {
             // The empty target lets the size check below show that nothing was written through
             // the link.
             std::FILE* f = std::fopen(Path("planted").c_str(), "w");
             std::fclose(f);
             fs::create_symlink(Path("planted"), lockFile);
         }},
        {"a directory", [&] { fs::create_directory(lockFile); }},
    };
    // Every case uses the same two paths, so each one is cleaned up at the end of its iteration
    // before the next plants.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        try {
            FileLock lock(file, milliseconds(0));
            ADD_FAILURE() << "locked through " << c.what;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::WriteFailed) << e.what();
            EXPECT_NE(std::string(e.what()).find(lockFile), std::string::npos) << e.what();
        }
        // Nothing was made at the end of the link, and what was planted is still there.
        const bool plantedExisted = fs::exists(Path("planted"));
        // symlink_status checks that the planted link or directory itself is still there, whether
        // or not a link's target exists.
        EXPECT_TRUE(fs::exists(fs::symlink_status(lockFile)));
        // When a target exists it must still be zero bytes long.
        if (plantedExisted)
            EXPECT_EQ(fs::file_size(Path("planted")), 0u);
        // remove_all is needed because the directory case leaves a directory. For a link it
        // removes the link itself.
        fs::remove_all(lockFile);
        fs::remove(Path("planted"));
        // The first case needs its link target to be absent, so the loop confirms the planted file
        // is gone.
        EXPECT_FALSE(fs::exists(Path("planted")));
    }
}

// Six threads each take and release the lock 150 times. An atomic counter catches any moment when
// two threads are inside at once.
TEST_F(FileLockTest, RemovingTheLockFileOnReleaseNeverLetsTwoWritersIn) {
    // Writers that take and drop the lock as fast as they can: each release removes the lock
    // file while others wait on it, which is where a careless scheme lets a second writer in.
    const std::string file = Path("busy.qlk");
    // fetch_add returns the old count, so a non-zero result means another thread already held the
    // lock.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> rounds{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 6; ++w) {
        writers.emplace_back([&] {
            for (int i = 0; i < 150; ++i) {
                // The wait is up to 30 seconds. The lock is released by the destructor at the end
                // of each iteration.
                FileLock lock(file, std::chrono::seconds(30));
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                // Yielding while inside widens the window in which a second writer would show up
                // if exclusion failed.
                std::this_thread::yield();
                inside.fetch_sub(1);
                ++rounds;
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(overlaps.load(), 0);
    // 6 × 150 = 900. A smaller count means some iteration did not finish.
    EXPECT_EQ(rounds.load(), 6 * 150);
    // After the last release, no lock file may remain.
    EXPECT_FALSE(fs::exists(fs::symlink_status(FileLock::LockPathOf(file))));
}

}  // namespace
}  // namespace quillock
