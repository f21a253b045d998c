/*
 * Tests ReplaceFile in fresh temporary directories. One test checks that the backup is the old
 * file and that the new one keeps its permissions; the other makes the write fail in a child
 * process and checks that nothing changed. Names lists a directory sorted, so a leftover temporary
 * shows up in the comparison.
 */
#include "files/replace_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "files/open_file.h"
#include "testing/temp_dir.h"

namespace telvo {
namespace {

using testing::TempDir;

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  // A failed stat leaves st zeroed, so a missing file gives inode 0.
  stat(path.c_str(), &st);
  return st.st_ino;
}

std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFile, TheBackupIsASecondNameForTheOldFile) {
  TempDir dir;
  dir.Write("FAXUSER.DAT", "old");
  dir.Write("FAXUSER.BAK", "an older backup");
  // The named temporary already holds stale bytes; it is opened truncated and then renamed over
  // the file, so it is gone afterwards.
  dir.Write("FAXUSER.TMP", "left by a replacement that never finished");
  ASSERT_EQ(chmod((dir / "FAXUSER.DAT").c_str(), 0640), 0);
  const ino_t old_inode = InodeOf(dir / "FAXUSER.DAT");

  const FileIdentity id = ReplaceFile(
      dir / "FAXUSER.DAT", "new",
      {.temporary = dir / "FAXUSER.TMP", .backup = dir / "FAXUSER.BAK"});

  EXPECT_EQ(dir.Read("FAXUSER.DAT"), "new");
  EXPECT_EQ(dir.Read("FAXUSER.BAK"), "old");
  // The same inode shows that the backup is the old file itself, not a copy.
  EXPECT_EQ(InodeOf(dir / "FAXUSER.BAK"), old_inode);
  EXPECT_EQ(Names(dir),
            (std::vector<std::string>{"FAXUSER.BAK", "FAXUSER.DAT"}));
  struct stat st {};
  ASSERT_EQ(stat((dir / "FAXUSER.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The identity is taken from the temporary before the rename and must equal that of the file now
  // under the name.
  EXPECT_EQ(id, OpenFile(dir / "FAXUSER.DAT", FileAccess::kRead).Identity());
}

// A write cut short (a full disk, here a file size limit) leaves the old file
// and its backup as they were, no temporary, and an error that names the file
// the sysop knows: a named temporary, or else the file being replaced.
TEST(ReplaceFile, AWriteCutShortChangesNothingAndNamesAKnownFile) {
  struct Case {
    bool named_temporary;
    std::string blamed;
  } cases[] = {{true, "FAXUSER.TMP"}, {false, "FAXUSER.DAT"}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("FAXUSER.DAT", "old");
    dir.Write("FAXUSER.BAK", "backup");
    const ReplaceOptions options{
        .temporary = c.named_temporary ? dir / "FAXUSER.TMP" : "",
        .backup = dir / "FAXUSER.BAK"};
    const pid_t pid = fork();
    if (pid == 0) {
      // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
      // child.
      signal(SIGXFSZ, SIG_IGN);
      // The first write stores 16 of the 100 bytes, and the next one fails with EFBIG.
      const rlimit limit{16, 16};
      setrlimit(RLIMIT_FSIZE, &limit);
      try {
        ReplaceFile(dir / "FAXUSER.DAT", std::string(100, 'x'), options);
      } catch (const RunTimeError& error) {
        // The child exits with the error number only when the detail begins with the expected
        // file's name, and with 1 otherwise, so the parent checks both.
        _exit(error.detail().starts_with(dir / c.blamed + ": ") ? error.number()
                                                                : 1);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), ErrorNumberForErrno(EFBIG)) << c.blamed;
    EXPECT_EQ(dir.Read("FAXUSER.DAT"), "old");
    EXPECT_EQ(dir.Read("FAXUSER.BAK"), "backup");
    EXPECT_EQ(Names(dir),
              (std::vector<std::string>{"FAXUSER.BAK", "FAXUSER.DAT"}));
  }
}

}  // namespace
}  // namespace telvo
