#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "TreeFixtures.h"
#include "store/AtomicFile.h"
#include "store/PasswordFile.h"
#include "store/StoreError.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("quillock-atomic-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::size_t FilesInDir() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir), {}));
    }
    static mode_t Mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    fs::path m_dir;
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
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    testing_support::SampleTree s;
    s.tree.EditRecord(s.I4, [](PasswordNode& r) { r.notes.assign(20000, 'n'); });
    bool threw = false;
    try {
        WritePasswordFile(file, s.tree, FileSettings{});
    } catch (const StoreError& e) {
        threw = e.code() == StoreError::Code::WriteFailed;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadWholeFile(file), old);
    EXPECT_EQ(FilesInDir(), 2u);  // the old file and the directory, no temporary left
}

}  // namespace
}  // namespace quillock
