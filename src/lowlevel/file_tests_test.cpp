/*
 * Fills a temporary directory with a readable file, an unreadable one, a subdirectory and a FIFO,
 * then checks what FileExists and FileIsReadable answer for each of them, for the other letter
 * case, for missing names and for a name followed by a NUL.
 */
#include "lowlevel/file_tests.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace telvo {
namespace {

class FileTestsTest : public ::testing::Test {
 protected:
  FileTestsTest() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "telvo-files-XXXXXX")
            .string();
    // mkdtemp replaces the XXXXXX in pattern's own buffer.
    dir_ = mkdtemp(pattern.data());
    std::ofstream(dir_ + "/readme.txt") << "hello\r\n";
    std::ofstream(dir_ + "/locked.txt") << "secret\r\n";
    // Mode 0 takes away every permission, which refuses the read to any process but root.
    chmod((dir_ + "/locked.txt").c_str(), 0);
    std::filesystem::create_directory(dir_ + "/screens");
    mkfifo((dir_ + "/pipe").c_str(), 0600);
  }
  ~FileTestsTest() override { std::filesystem::remove_all(dir_); }

  std::string In(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(FileTestsTest, AnswerWhatIsThereAndWhatCanBeRead) {
  struct Case {
    std::string name;
    bool exists;
    bool readable;
  };
  const Case cases[] = {
      {"", false, false},
      {In("readme.txt"), true, true},
      {In("README.TXT"), true, true},  // the board's upper-case name
      {In("nothere.txt"), false, false},
      {In("nothere/readme.txt"), false, false},
      {In("screens"), true, false},  // a directory exists but is not a file
      {In("pipe"), true, false},     // would wait for a writer: never opened
      {In("readme.txt") + std::string(1, '\0') + "junk", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name: " + c.name);
    EXPECT_EQ(FileExists(c.name), c.exists);
    EXPECT_EQ(FileIsReadable(c.name), c.readable);
  }
}

TEST_F(FileTestsTest, FileWithoutReadPermissionExistsButIsNotReadable) {
  // Root opens files whatever their mode.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  EXPECT_TRUE(FileExists(In("locked.txt")));
  EXPECT_FALSE(FileIsReadable(In("locked.txt")));
}

}  // namespace
}  // namespace telvo
