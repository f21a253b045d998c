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
    dir_ = mkdtemp(pattern.data());
    std::ofstream(dir_ + "/readme.txt") << "hello\r\n";
    std::ofstream(dir_ + "/locked.txt") << "secret\r\n";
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
    std::int16_t missing;
    std::int16_t readable;
  };
  const Case cases[] = {
      {"", -1, 0},
      {In("readme.txt"), 0, -1},
      {In("README.TXT"), 0, -1},  // the board's upper-case name
      {In("nothere.txt"), -1, 0},
      {In("nothere/readme.txt"), -1, 0},
      {In("screens"), 0, 0},  // a directory exists but is not read as a file
      {In("pipe"), 0, 0},     // would wait for a writer: never opened for real
      {In("readme.txt") + std::string(1, '\0') + "junk", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name: " + c.name);
    EXPECT_EQ(FileMissing(c.name), c.missing);
    EXPECT_EQ(FileReadable(c.name), c.readable);
  }
}

TEST_F(FileTestsTest, FileWithoutReadPermissionExistsButIsNotReadable) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  EXPECT_EQ(FileMissing(In("locked.txt")), 0);
  EXPECT_EQ(FileReadable(In("locked.txt")), 0);
}

}  // namespace
}  // namespace telvo
