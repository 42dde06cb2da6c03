#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "TreeFixtures.h"
#include "store/AtomicFile.h"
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

    ::chmod(file.c_str(), 0640);
    WriteFileAtomically(file, "second");
    EXPECT_EQ(ReadWholeFile(file), "second");
    EXPECT_EQ(Mode(file), 0640u);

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

TEST_F(AtomicFileTest, AFileWithoutAKnownLengthIsReadToItsEnd) {
    // A pipe has no length to size the memory from, and gives its bytes in small reads.
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string sent;
    for (int i = 0; sent.size() < 300000; ++i)
        sent += std::to_string(i) + ",";
    std::thread writer([&] {
        FILE* out = std::fopen(fifo.c_str(), "wb");
        std::fwrite(sent.data(), 1, sent.size(), out);
        std::fclose(out);
    });
    const std::string got = ReadWholeFile(fifo);
    writer.join();
    EXPECT_EQ(got, sent);

    WriteFileAtomically(Path("empty"), "");
    EXPECT_EQ(ReadWholeFile(Path("empty")), "");
}

}  // namespace
}  // namespace quillock
