/*
 * Tests the text reader and writer against real files in a fresh temporary directory. The reading
 * tests cover every kind of line end, the Ctrl-Z end mark, the line-length cap and failures to
 * open. The writing tests cover kept permissions, symbolic links, failed writes in a child
 * process, and removal of temporaries left by writers that have exited. Trim is tested on its own.
 */
#include "dropfiles/text_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "lowlevel/run_time_error.h"

namespace telvo {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class TextFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX with a unique name and creates the directory.
    char name[] = "/tmp/telvo-text-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    // Some tests make the directory read-only; it is made writable again so remove_all can delete
    // its entries.
    chmod(dir_.c_str(), 0700);
    fs::remove_all(dir_);
  }

  std::string Put(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename());
    }
    return names;
  }

  // Runs the write in a child process (as an unprivileged user when the tests
  // run as root, since root ignores permission bits) after setup; returns the
  // error number it raised, 0 for none.
  int WriteInChild(const std::string& path, const Lines& lines,
                   const std::function<void()>& setup) {
    pid_t pid = fork();
    if (pid == 0) {
      // Exit status 255 means the child could not give up root.
      if (geteuid() == 0 && setuid(65534) != 0) _exit(255);
      setup();
      try {
        WriteTextFile(path, lines);
      } catch (const RunTimeError& error) {
        // The error number becomes the exit status, and WEXITSTATUS keeps only its low eight bits.
        _exit(error.number());
      }
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

TEST_F(TextFile, EveryKindOfLineEndReadsAlike) {
  struct Case {
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\r\r", {"", ""}},
      {"\r\n", {""}},
      {"", {}},
      // A CR LF split across two reads still ends one line.
      {std::string(8191, 'x') + "\r\ny", {std::string(8191, 'x'), "y"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadTextLines(Put("t.txt", c.bytes)), c.expected)
        << testing::PrintToString(c.bytes.substr(0, 20));
  }
  // With max_lines 2 the third line is never read.
  EXPECT_EQ(ReadTextLines(Put("t.txt", "1\n2\n3\n"), 2), (Lines{"1", "2"}));
}

// Files that boards write may end in a DOS editor's Ctrl-Z mark, which is
// no line; anywhere else, and in other text files, a Ctrl-Z is a character
// like any other.
TEST_F(TextFile, CtrlZAtTheEndOfABoardsFileIsNoText) {
  struct Case {
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"a\r\nb\r\n\x1a", {"a", "b"}},
      {"a\r\nb\x1a", {"a", "b"}},
      {"a\r\n\x1a\x1a\x1a", {"a"}},
      {"\x1a", {}},
      {"a\x1a\r\nb\x1a\x1az\x1a", {"a\x1a", "b\x1a\x1az"}},
      // Marks filling more than the last read's worth of the file.
      {"a\r\n" + std::string(9000, '\x1a'), {"a"}},
      {std::string(9000, 'x') + "\r\ny\x1a", {std::string(9000, 'x'), "y"}},
  };
  for (const Case& c : cases) {
    const std::string path = Put("t.txt", c.bytes);
    // 99 is more than any case's line count, so every line is returned.
    EXPECT_EQ(ReadTextLines(path, 99, FileEnd::kCtrlZ), c.expected)
        << testing::PrintToString(c.bytes.substr(0, 20));
  }
  // With the default kLength, a final Ctrl-Z is part of the last line.
  EXPECT_EQ(ReadTextLines(Put("t.txt", "a\r\nb\x1a")), (Lines{"a", "b\x1a"}));
}

TEST_F(TextFile, LineOverTheCapIsOutOfStringSpace) {
  // Exactly kMaxTextLine bytes is accepted; one more byte, with no line end, throws.
  std::string longest(kMaxTextLine, 'x');
  EXPECT_EQ(ReadTextLines(Put("ok.txt", longest + "\r\n")), Lines{longest});
  std::string path = Put("long.txt", longest + "x");
  try {
    ReadTextLines(path);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrOutOfStringSpace);
    EXPECT_NE(error.detail().find(path), std::string::npos);
  }
}

// A missing file and a directory each fail to open, and each error names the path.
TEST_F(TextFile, OpeningFailuresCarryTheSystemsReason) {
  struct Case {
    std::string path;
    std::int16_t number;
  } cases[] = {
      {dir_ + "/missing.txt", kErrFileNotFound},
      {dir_, kErrPathFileAccess},
  };
  for (const Case& c : cases) {
    try {
      ReadTextLines(c.path);
      ADD_FAILURE() << c.path;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.number) << error.detail();
      EXPECT_NE(error.detail().find(c.path), std::string::npos);
    }
  }
}

TEST_F(TextFile, WriteReplacesTheFileKeepingItsPermissions) {
  // The old contents are longer than the new, so bytes left over from an overwrite in place would
  // show in the check below.
  std::string path = Put("door.sys", "old contents, longer than the new\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  WriteTextFile(path, {"one", "", "three"});
  EXPECT_EQ(Contents(path), "one\r\n\r\nthree\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // No temporary is left beside the file.
  EXPECT_EQ(Names(), std::vector<std::string>{"door.sys"});

  // An empty list creates an empty file.
  WriteTextFile(dir_ + "/new.txt", {});
  EXPECT_EQ(Contents(dir_ + "/new.txt"), "");
}

TEST_F(TextFile, WriteGoesThroughASymbolicLink) {
  std::string real = Put("real.sys", "old\r\n");
  fs::create_symlink(real, dir_ + "/link.sys");
  WriteTextFile(dir_ + "/link.sys", {"new"});
  // The link itself survives and only its target is rewritten.
  EXPECT_TRUE(fs::is_symlink(dir_ + "/link.sys"));
  EXPECT_EQ(Contents(real), "new\r\n");
}

TEST_F(TextFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
  const std::string old = "old\r\n";
  std::string path = Put("door.sys", old);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  // 100 lines of 24 characters plus CR LF, about 2600 bytes, well past the 64-byte limit set
  // below.
  const Lines lines(100, "a line that will not fit");

  // With the directory read-only, no temporary can be created, so the write fails even though the
  // file itself is 0666.
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  EXPECT_EQ(WriteInChild(path, lines, [] {}), kErrPermissionDenied);
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(Names(), std::vector<std::string>{"door.sys"});

  // A write cut short (the disk filling up, here a file size limit) happens
  // after the temporary exists: it must be removed again.
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  int number = WriteInChild(path, lines, [] {
    // Ignoring SIGXFSZ makes the oversized write fail with an error instead of killing the child.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  // Any failure counts, whether an error number or -1 for a signal.
  EXPECT_NE(number, 0);
  EXPECT_EQ(Contents(path), old);
  EXPECT_EQ(Names(), std::vector<std::string>{"door.sys"});
}

// A writer killed outright leaves its temporary; the next write removes it,
// but never the temporary of a writer still at work.
TEST_F(TextFile, WriteRemovesTemporariesOfWritersThatAreGone) {
  // The child's process ID belongs to no live process once it has been waited for, so its
  // temporary counts as left behind.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string left = ".door.sys." + std::to_string(gone) + ".0.tmp";
  // Named with this test's own live process ID, so it must survive.
  const std::string at_work =
      ".door.sys." + std::to_string(getpid()) + ".7.tmp";
  // A temporary for a different file name is not touched.
  const std::string other_file =
      ".other.sys." + std::to_string(gone) + ".0.tmp";
  for (const std::string& name : {left, at_work, other_file}) Put(name, "half");

  WriteTextFile(dir_ + "/door.sys", {"new"});
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  // Sorted, the dot-prefixed names come before "door.sys".
  EXPECT_EQ(names, (std::vector<std::string>{at_work, other_file, "door.sys"}));
}

TEST(TextFileTrim, RemovesSpacesOnlyFromBothEnds) {
  EXPECT_EQ(Trim("  JOHN DOE  "), "JOHN DOE");
  // Tabs are not blanks, so they stay at both ends.
  EXPECT_EQ(Trim("\tX \t"), "\tX \t");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

}  // namespace
}  // namespace telvo
