#include "dropfiles/pcboard_dat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "testing/temp_dir.h"

namespace telvo {
namespace {

using testing::TempDir;

// A PCBOARD.DAT as PCBSetup leaves it, cut to the lines that matter here and
// padded with plausible settings; line 29 and 30 name the user file and the
// caller log the DOS way.
std::vector<std::string> BoardLines(const std::string& users,
                                    const std::string& callers, int count) {
  std::vector<std::string> lines = {"*** PCBoard Version 15.0 data file ***",
                                    "SYSOP", "", "-1", "-1"};
  while (static_cast<int>(lines.size()) < count) {
    // The filler only has to occupy lines, so it alternates between two typical values.
    lines.push_back(lines.size() % 3 == 0 ? "-1" : "C:\\PCB\\GEN\\");
  }
  // This shortens the result when the count asked for is below the five header lines.
  lines.resize(count);
  if (count >= 29) lines[28] = users;
  if (count >= 30) lines[29] = callers;
  return lines;
}

std::string Joined(const std::vector<std::string>& lines,
                   const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The map is captured by value, so the lookup stays valid after the argument is gone. A name it
// does not hold gives "", just as an unset variable does.
EnvironmentLookup Env(std::map<std::string, std::string> values) {
  return [values](const std::string& name) {
    auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
  };
}

TEST(PcboardDat, FoundThroughPcbdatOrBesidePcboardSys) {
  struct Case {
    std::string pcbdat;
    std::string pcboard_sys;
    std::string expected;
  } cases[] = {
      {"D:\\PCB\\NODE2.DAT", "C:\\PCB\\PCBOARD.SYS", "D:\\PCB\\NODE2.DAT"},
      {"", "C:\\PCB\\PCBOARD.SYS", "C:\\PCB\\PCBOARD.DAT"},
      {"", "  C:\\PCB\\PCBOARD.SYS  ", "C:\\PCB\\PCBOARD.DAT"},
      {"", "/home/bbs/node1/PCBOARD.SYS", "/home/bbs/node1/PCBOARD.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcboard_sys + " PCBDAT=" + c.pcbdat);
    EXPECT_EQ(PcboardDatPath(c.pcboard_sys, Env({{"PCBDAT", c.pcbdat}})),
              c.expected);
  }
}

TEST(PcboardDat, KeepsLines29And30AsWritten) {
  TempDir dir;
  // Boards under DOS write CR LF, others LF alone; the last line may lack
  // its end.
  for (const std::string end : {"\r\n", "\n"}) {
    const auto lines =
        BoardLines("C:\\PCB\\MAIN\\USERS ", " C:\\PCB\\MAIN\\CALLER", 90);
    std::string text = Joined(lines, end);
    text.resize(text.size() - end.size());
    // The file is written in lower case but opened as PCBOARD.DAT, so the lookup has to ignore
    // letter case.
    dir.Write("pcboard.dat", text);
    const PcboardDat dat = ReadPcboardDat(dir.path() + "/PCBOARD.DAT");
    // The blanks around both paths survive because trimming is left to BoardFilePath.
    EXPECT_EQ(dat.UsersPath, "C:\\PCB\\MAIN\\USERS ");
    EXPECT_EQ(dat.CallersPath, " C:\\PCB\\MAIN\\CALLER");
  }
}

TEST(PcboardDat, AFileShorterThanTheBoardWritesIsAnError) {
  TempDir dir;
  const auto read = [&](const std::string& text) {
    dir.Write("pcboard.dat", text);
    try {
      ReadPcboardDat(dir / "pcboard.dat");
    } catch (const RunTimeError& error) {
      return static_cast<int>(error.number());
    }
    return 0;
  };
  EXPECT_EQ(read(Joined(BoardLines("U", "C", 89), "\r\n")), kErrInputPastEnd);
  EXPECT_EQ(read(Joined(BoardLines("U", "C", 29), "\r\n")), kErrInputPastEnd);
  EXPECT_EQ(read(""), kErrInputPastEnd);
  // A hundred NUL bytes contain no line end, so they can make at most one line.
  EXPECT_EQ(read(std::string(100, '\0')), kErrInputPastEnd);
  // Three hundred lines pass because only the first 90 are read.
  EXPECT_EQ(read(Joined(BoardLines("U", "C", 300), "\r\n")), 0);
  try {
    ReadPcboardDat(dir / "missing.dat");
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrFileNotFound);
  }
}

TEST(PcboardDat, BoardPathsAreFoundAsDosWouldFindThem) {
  TempDir dir;
  std::filesystem::create_directory(dir / "main");
  dir.Write("main/users", "x");
  // This builds the DOS spelling of the path: all backslashes and all capitals.
  std::string dos = dir.path() + "\\MAIN\\USERS";
  for (char& c : dos) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  EXPECT_EQ(BoardFilePath(dos), dir / "main/users");
  // Trailing blanks are dropped before lookup, so they still find the same file.
  EXPECT_EQ(BoardFilePath(dos + "   "), dir / "main/users");
  // A name not there yet keeps its own spelling in the directory found.
  EXPECT_EQ(BoardFilePath(dos.substr(0, dos.size() - 5) + "CALLER2"),
            dir / "main/CALLER2");
}

}  // namespace
}  // namespace telvo
