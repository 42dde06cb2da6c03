// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "TreeFixtures.h"
#include "store/AtomicFile.h"
#include "store/FileLock.h"
#include "store/PasswordFile.h"
#include "store/StoreError.h"
#include "tests/support/TempDir.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return m_dir / name; }
    std::size_t FilesInDir() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir.path()), {}));
    }
    static mode_t Mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    // Writes `tree` to `file` while the file size limit stops writes after `limit` bytes, as
    // a full disk would; true when the save failed as a write failure.
    static bool SaveFailsBeyond(const std::string& file, const RecordTree& tree, rlim_t limit) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = limit;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            return false;
        bool threw = false;
        try {
            WritePasswordFile(file, tree, FileSettings{});
        } catch (const StoreError& e) {
            threw = e.code() == StoreError::Code::WriteFailed;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        return threw;
    }

    testing_support::TempDir m_dir{"quillock-atomic"};
};

TEST_F(AtomicFileTest, NewFilesAreOwnerOnlyExistingFilesKeepTheirModeAndLinksAreFollowed) {
    const std::string file = Path("a.qlk");
    WriteFileAtomically(file, "first");
    EXPECT_EQ(ReadWholeFile(file), "first");
    EXPECT_EQ(Mode(file), 0600u);

    EXPECT_FALSE(IsReadableByOthers(file));

    ::chmod(file.c_str(), 0640);
    WriteFileAtomically(file, "second");
    EXPECT_EQ(ReadWholeFile(file), "second");
    EXPECT_EQ(Mode(file), 0640u);
    EXPECT_TRUE(IsReadableByOthers(file));

    // The owner and group stay where this process may set them (all of them, for the superuser).
    if (::chown(file.c_str(), 12345, 23456) == 0) {
        WriteFileAtomically(file, "again");
        struct stat st {};
        ::stat(file.c_str(), &st);
        EXPECT_EQ(st.st_uid, 12345u);
        EXPECT_EQ(st.st_gid, 23456u);
        EXPECT_EQ(Mode(file), 0640u);
    }

    const std::string link = Path("link.qlk");
    fs::create_symlink(file, link);
    WriteFileAtomically(link, "third");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(file), "third");
    EXPECT_EQ(FilesInDir(), 2u);
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoLitter) {
    const std::string file = Path("keep.qlk");
    const std::string old = "the last saved bytes";
    WriteFileAtomically(file, old);
    fs::create_directory(Path("dir.qlk"));

    for (const std::string& target : {Path("no such dir/x.qlk"), Path("dir.qlk"), std::string()}) {
        try {
            WriteFileAtomically(target, "new");
            ADD_FAILURE() << target;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::WriteFailed) << target;
        }
    }

    // A write that fails part-way: the file size limit stops it after 4 KiB, as a full disk would.
    testing_support::SampleTree s;
    s.tree.EditRecord(s.I4, [](PasswordNode& r) { r.notes.assign(20000, 'n'); });
    EXPECT_TRUE(SaveFailsBeyond(file, s.tree, 4096));
    EXPECT_EQ(ReadWholeFile(file), old);
    EXPECT_EQ(FilesInDir(), 2u);  // the old file and the directory, no temporary left
}

TEST_F(AtomicFileTest, AWriterInPiecesReplacesTheFileOnlyOnCommit) {
    const std::string file = Path("a.qlk");
    WriteFileAtomically(file, "old");
    {
        AtomicFileWriter writer(file);
        writer.Write("new ");
        writer.Write("");
        writer.Write(std::string(100000, 'b'));
        EXPECT_EQ(ReadWholeFile(file), "old");
        // Dropped without a commit, as when making the bytes fails part-way.
    }
    EXPECT_EQ(ReadWholeFile(file), "old");
    EXPECT_EQ(FilesInDir(), 1u);

    AtomicFileWriter writer(file);
    writer.Write("new ");
    writer.Write(std::string(100000, 'b'));
    writer.Commit();
    EXPECT_EQ(ReadWholeFile(file), "new " + std::string(100000, 'b'));
    EXPECT_EQ(FilesInDir(), 1u);
    EXPECT_THROW(writer.Write("more"), StoreError);
}

TEST_F(AtomicFileTest, AStreamedSaveThatFailsAfterItsFirstPiecesLeavesTheOldFile) {
    const std::string file = Path("keep.qlk");
    const std::string old = "the last saved bytes";
    WriteFileAtomically(file, old);
    testing_support::SampleTree s;
    for (TreeNode* node : {s.I1, s.I2, s.I3, s.I4})
        s.tree.EditRecord(node, [](PasswordNode& r) { r.notes.assign(1000000, 'n'); });

    EXPECT_TRUE(SaveFailsBeyond(file, s.tree, 3u << 20));  // the file would take about 8 MiB
    EXPECT_EQ(ReadWholeFile(file), old);
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(AtomicFileTest, ANewFileNeverTakesThePlaceOfOneThatExists) {
    const std::string file = Path("new.qlk");
    testing_support::SampleTree s;
    WriteNewPasswordFile(file, s.tree, FileSettings{});
    EXPECT_EQ(Mode(file), 0600u);
    const std::string first = ReadWholeFile(file);

    // Refused: the file exists, a link exists (even one that leads nowhere), or a file appears
    // while the new one is being written.
    fs::create_symlink(Path("nowhere"), Path("dangling.qlk"));
    AtomicFileWriter racing(Path("race.qlk"), AtomicFileWriter::Mode::CreateNew);
    racing.Write("mine");
    WriteFileAtomically(Path("race.qlk"), "theirs");
    const std::function<void()> attempts[] = {
        [&] { WriteNewPasswordFile(file, RecordTree(), FileSettings{}); },
        [&] { WriteNewPasswordFile(Path("dangling.qlk"), RecordTree(), FileSettings{}); },
        [&] { racing.Commit(); },
    };
    for (const auto& attempt : attempts) {
        try {
            attempt();
            ADD_FAILURE() << "a file was overwritten";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::AlreadyExists) << e.what();
        }
    }
    EXPECT_EQ(ReadWholeFile(file), first);
    EXPECT_EQ(ReadWholeFile(Path("race.qlk")), "theirs");
    EXPECT_FALSE(fs::exists(Path("nowhere")));
    EXPECT_EQ(FilesInDir(), 3u);  // no temporary file left behind
}

TEST_F(AtomicFileTest, ALockIsHeldAcrossSavesAndSharedByEveryNameOfTheFile) {
    const std::string file = Path("locked.qlk");
    fs::create_symlink(file, Path("other name.qlk"));
    FileLock held(file);
    WriteFileAtomically(file, "saved while locked");  // a new file in place; the lock stays

    for (const std::string& name : {file, Path("other name.qlk")}) {
        const auto start = std::chrono::steady_clock::now();
        try {
            FileLock second(name, std::chrono::milliseconds(100));
            ADD_FAILURE() << "locked twice through " << name;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreError::Code::Locked);
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    }

    // A writer that waits gets the lock as soon as the holder lets go.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held.Release();
    });
    FileLock waited(file, std::chrono::seconds(5));
    release.join();
    EXPECT_TRUE(waited.Held());
}

TEST_F(AtomicFileTest, TheNextSaveRemovesWhatAKilledSaveLeftAndNothingElse) {
    const std::string file = Path("vault.qlk");
    WritePasswordFile(file, RecordTree{}, FileSettings{});
    const auto make = [&](const std::string& name) {
        std::FILE* f = std::fopen(Path(name).c_str(), "w");
        std::fputs("left by a killed save", f);
        std::fclose(f);
    };
    make(".vault.qlk.a1B2c3");  // what a killed save leaves
    make(".vault.qlk.Zz9Yy8");
    make(".vault.qlk.lock");     // the lock file
    make(".vault.qlk.toolong1");
    make(".other.qlk.a1B2c3");   // another file's
    make("vault.qlk.a1B2c3");    // not hidden: the user's
    fs::create_symlink(Path("vault.qlk"), Path(".vault.qlk.Link00"));

    WritePasswordFile(file, RecordTree{}, FileSettings{});
    EXPECT_FALSE(fs::exists(Path(".vault.qlk.a1B2c3")));
    EXPECT_FALSE(fs::exists(Path(".vault.qlk.Zz9Yy8")));
    for (const char* kept : {".vault.qlk.lock", ".vault.qlk.toolong1", ".other.qlk.a1B2c3",
                             "vault.qlk.a1B2c3", ".vault.qlk.Link00"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(Path(kept)))) << kept;
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(AtomicFileTest, ReadsStopAtTheLimitAndTellTheFilesIdentity) {
    WriteFileAtomically(Path("f"), std::string(100, 'x'));
    const FileContents read = ReadFileContents(Path("f"), 100);
    EXPECT_EQ(read.view(), std::string(100, 'x'));
    EXPECT_EQ(read.identity(), ReadFileIdentity(Path("f")));
    try {
        ReadFileContents(Path("f"), 99);
        ADD_FAILURE() << "read past the limit";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreError::Code::TooLarge);
    }

    // A save puts another file in place: the identity tells, even at the same size.
    WriteFileAtomically(Path("f"), std::string(100, 'y'));
    EXPECT_NE(read.identity(), ReadFileIdentity(Path("f")));
    EXPECT_EQ(ReadFileIdentity(Path("missing")), std::nullopt);
}

}  // namespace
}  // namespace quillock
