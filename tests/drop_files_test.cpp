// Every drop-file family end to end: the board's files in a node directory,
// a call started on them, the caller shown on the sysop's status line, and
// the files as the board finds them after "Q" and after "G". Damaged files
// end the call before anything goes back.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "door_process.h"
#include "drop_file_fixtures.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPause = "Press <ENTER> to Continue";
constexpr int kMinutesPerDay = 24 * 60;

// The door's own files in the node: the configuration, the screens, and the
// account file it keeps. Everything else there is the board's.
const char* const kDoorFiles[] = {"TELVO.CFG", "TELVOWLC.ANS", "TELVOWLC.ASC",
                                  "INSTRUCT.TXT", "FAXUSER.DAT"};

void WriteNodeFile(const std::string& node, const std::string& name,
                   const std::string& bytes) {
  const fs::path path = fs::path(node) / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file under the node directory by its name relative to it.
NodeFiles Snapshot(const std::string& node) {
  NodeFiles files;
  for (const auto& entry : fs::recursive_directory_iterator(node)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), node).generic_string()] = {
        std::istreambuf_iterator<char>(in), {}};
  }
  return files;
}

NodeFiles BoardPart(NodeFiles files) {
  for (const char* name : kDoorFiles) files.erase(name);
  return files;
}

// Where two sets of files part, in words: the first differing line of a text
// file or byte of a binary one.
std::string Difference(const NodeFiles& expected, const NodeFiles& actual) {
  std::ostringstream out;
  for (const auto& [name, bytes] : expected) {
    auto it = actual.find(name);
    if (it == actual.end()) {
      out << name << ": missing\n";
      continue;
    }
    if (it->second == bytes) continue;
    const auto [at, _] = std::mismatch(bytes.begin(), bytes.end(),
                                       it->second.begin(), it->second.end());
    const std::size_t offset = at - bytes.begin();
    const std::size_t line = std::count(bytes.begin(), at, '\n') + 1;
    out << name << ": differs at byte " << offset << " (line " << line
        << "), expected " << ::testing::PrintToString(bytes.substr(offset, 16))
        << ", got " << ::testing::PrintToString(it->second.substr(offset, 16))
        << "\n";
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.contains(name)) out << name << ": not expected\n";
  }
  return out.str();
}

int MinuteOf(std::time_t time) { return MomentAt(time).MinuteOfDay(); }

// The whole minutes from the first to the last, each as the time it began.
std::vector<std::time_t> MinutesBetween(std::time_t first, std::time_t last) {
  std::vector<std::time_t> minutes;
  for (std::time_t m = first - first % 60; m <= last; m += 60)
    minutes.push_back(m);
  return minutes;
}

struct StatusFigures {
  std::string who;
  int time_used;
  int time_left;
  int clock;  // minute of the day
  std::string level;
};

// One whole paint of the status line, or nothing while it is half painted.
std::optional<StatusFigures> ReadStatusLine(const TerminalScreen& console) {
  std::string row24 = console.Row(24), row25 = console.Row(25);
  if (row25.find("HOME=Help") == std::string::npos ||
      row24.find("Telvo ver 1.7") == std::string::npos)
    return std::nullopt;
  row24.resize(80, ' ');
  row25.resize(80, ' ');
  const std::string clock = row25.substr(74, 5);
  static const std::regex kFigure(" *-?\\d+");
  if (clock[2] != ':' || !std::regex_match(row24.substr(69, 4), kFigure) ||
      !std::regex_match(row25.substr(69, 4), kFigure))
    return std::nullopt;
  try {
    return StatusFigures{
        row24.substr(0, row24.find("  ")), std::stoi(row24.substr(69, 4)),
        std::stoi(row25.substr(69, 4)),
        std::stoi(clock.substr(0, 2)) * 60 + std::stoi(clock.substr(3, 2)),
        row25.substr(14, row25.find(' ', 14) - 14)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Where a DOS program leaves its end-of-file mark (Ctrl-Z) in a text file:
// after the last line end, or in place of it.
enum class DosMark { kNone, kAfterTheLastLine, kForTheLastLineEnd };

// The board files that are text; the others are binary records.
bool IsTextFile(const std::string& name) {
  static const std::set<std::string> kText = {
      "DOOR.SYS",    "USERINFO.DAT", "DORINFO4.DEF", "CALLINFO.BBS",
      "SFDOORS.DAT", "CHAIN.TXT",    "GTUSER.BBS",   "PCBOARD.DAT"};
  return kText.contains(name);
}

// The board's text files with the mark; returns them as they were without.
NodeFiles MarkTextFiles(BoardCall& board, DosMark mark) {
  NodeFiles unmarked;
  if (mark == DosMark::kNone) return unmarked;
  for (auto& [name, bytes] : board.files) {
    if (!IsTextFile(name)) continue;
    unmarked[name] = bytes;
    if (mark == DosMark::kForTheLastLineEnd && bytes.ends_with("\r\n")) {
      bytes.resize(bytes.size() - 2);
    }
    bytes += '\x1a';
  }
  return unmarked;
}

class DropFiles : public ::testing::TestWithParam<Family> {
 protected:
  // The node as the board leaves it: its files, the door's configuration
  // naming the drop file, and the door's screens.
  static void PrepareNode(const std::string& node, const BoardCall& board) {
    for (const char* name : {"TELVOWLC.ANS", "TELVOWLC.ASC", "INSTRUCT.TXT"}) {
      fs::copy_file(std::string(TELVO_DEMO_DIR) + "/" + name,
                    fs::path(node) / name);
    }
    std::vector<std::string> config = {board.drop_file, "Test Board", "Bob",
                                       "Sysop"};
    config.insert(config.end(), board.config.begin(), board.config.end());
    config.insert(config.end(), {"TXT", "503", "206", "360"});
    std::string text;
    for (const std::string& line : config) text += line + "\r\n";
    WriteNodeFile(node, "TELVO.CFG", text);
    for (const auto& [name, bytes] : board.files)
      WriteNodeFile(node, name, bytes);
  }

  static DoorOptions Options(const BoardCall& board, CallKind kind) {
    return {.arguments = {"TELVO.CFG"},
            .environment = {{"TZ", "UTC0"}},
            .caller_line = kind == CallKind::kRemote,
            .caller_port = board.port};
  }

  // A call from start-up to the menu and out by "Q" or "G": a remote caller
  // answers on the line, the sysop at the console for a local call.
  void Call(CallKind kind, Leaving how, DosMark mark = DosMark::kNone) {
    const Family& family = GetParam();
    const std::time_t started = std::time(nullptr);
    BoardCall board = family.board(kind, MomentAt(started), node_.path());
    const NodeFiles unmarked = MarkTextFiles(board, mark);
    PrepareNode(node_.path(), board);

    DoorProcess door(node_.path(), Options(board, kind));
    const bool remote = kind == CallKind::kRemote;
    TerminalScreen& screen =
        remote ? door.caller_screen() : door.console_screen();
    auto sees = [&](std::string_view text) {
      return door.PumpUntil([&] { return screen.Shows(text); });
    };
    auto types = [&](std::string_view keys) {
      remote ? door.CallerTypes(keys) : door.SysopTypes(keys);
    };
    ASSERT_TRUE(sees("Online Faxing Provided By:")) << screen.Text();
    ASSERT_TRUE(sees(kPause));
    types("\r");
    ASSERT_TRUE(sees("IMPORTANT NOTICE"));
    ASSERT_TRUE(sees(kPause));
    types("\r");
    ASSERT_TRUE(sees("Your Choice?")) << screen.Text();

    ExpectStatusLine(door, board, started);
    // The highlight bar is grey on a colour screen, and not there without.
    EXPECT_EQ(screen.BackgroundAt(4, 28), board.colour ? 7 : 0)
        << screen.Text();

    if (how == Leaving::kReturn) {
      types("Q");
      EXPECT_TRUE(sees("Thank you for using Telvo")) << screen.Text();
      EXPECT_EQ(door.WaitForExit(), 0);
    } else {
      types("G");
      EXPECT_TRUE(sees("Thanks for calling, " + board.first_name + "!"))
          << screen.Text();
      EXPECT_EQ(door.WaitForExit(), 62);
    }
    ExpectWrittenBack(board, how, started, std::time(nullptr), unmarked);
  }

  // Name, rate and node on row 24, level on row 25, and the time figures as
  // the clock beside them makes them.
  void ExpectStatusLine(DoorProcess& door, const BoardCall& board,
                        std::time_t started) {
    const TerminalScreen& console = door.console_screen();
    std::optional<StatusFigures> shown;
    ASSERT_TRUE(door.PumpUntil([&] {
      return (shown = ReadStatusLine(console)).has_value();
    })) << console.Text();
    EXPECT_EQ(shown->who, board.status_who) << console.Row(24);
    EXPECT_EQ(shown->level, "Sec(0)=" + std::to_string(board.level))
        << console.Row(25);
    // The door started in one of the minutes from the test's start to the
    // clock shown.
    bool explained = false;
    for (int start = MinuteOf(started);; start = (start + 1) % kMinutesPerDay) {
      explained |= shown->time_left == TimeLeftAt(board.minutes_left(start),
                                                  start, shown->clock) &&
                   shown->time_used == TimeUsedAt(board.logon_minute(start),
                                                  start, shown->clock);
      if (start == shown->clock || explained) break;
    }
    EXPECT_TRUE(explained) << "left " << shown->time_left << ", used "
                           << shown->time_used << " at " << shown->clock << "\n"
                           << console.Row(24) << "\n"
                           << console.Row(25);
  }

  // The board's files are as the family's writer must leave them, for some
  // order of start, last reckoning and writing within the call's minutes.
  // A file that had a DOS mark added (unmarked holds it as it was without)
  // still has it, byte for byte, only when it was not written back: a writer
  // ends every line, so a mark it carried would come back with a line end.
  void ExpectWrittenBack(const BoardCall& board, Leaving how,
                         std::time_t started, std::time_t ended,
                         const NodeFiles& unmarked) {
    NodeFiles actual = BoardPart(Snapshot(node_.path()));
    for (const auto& [name, bytes] : unmarked) {
      if (actual[name] == board.files.at(name)) actual[name] = bytes;
    }
    const std::vector<std::time_t> minutes = MinutesBetween(started, ended);
    NodeFiles closest;
    for (std::size_t d = 0; d < minutes.size(); ++d) {
      for (std::size_t r = d; r < minutes.size(); ++r) {
        for (std::size_t w = r; w < minutes.size(); ++w) {
          const NodeFiles expected =
              board.after(how, {MinuteOf(minutes[d]), MinuteOf(minutes[r]),
                                MomentAt(minutes[w])});
          if (expected == actual) return;
          if (closest.empty()) closest = expected;
        }
      }
    }
    ADD_FAILURE() << Difference(closest, actual);
  }

  telvo::testing::TempDir node_;
};

TEST_P(DropFiles, RemoteCallReturnsByQ) {
  Call(CallKind::kRemote, Leaving::kReturn);
}

TEST_P(DropFiles, RemoteCallLogsOffByG) {
  Call(CallKind::kRemote, Leaving::kLogOff);
}

TEST_P(DropFiles, LocalCallReturnsByQ) {
  Call(CallKind::kLocal, Leaving::kReturn);
}

TEST_P(DropFiles, LocalCallLogsOffByG) {
  Call(CallKind::kLocal, Leaving::kLogOff);
}

// DOS editors and many board utilities end a text file with Ctrl-Z: the
// door reads to the mark and writes back the same lines as without it.
TEST_P(DropFiles, ACtrlZAfterTheLastLineIsTheEndOfTheFile) {
  Call(CallKind::kRemote, Leaving::kReturn, DosMark::kAfterTheLastLine);
}

TEST_P(DropFiles, ACtrlZForTheLastLineEndIsTheEndOfTheFile) {
  Call(CallKind::kRemote, Leaving::kReturn, DosMark::kForTheLastLineEnd);
}

TEST_P(DropFiles, DamagedFilesEndTheCallAndNothingGoesBack) {
  const Family& family = GetParam();
  const Moment now = MomentAt(std::time(nullptr));
  const std::size_t count =
      family
          .damages(family.board(CallKind::kRemote, now, node_.path()),
                   node_.path())
          .size();
  for (std::size_t i = 0; i < count; ++i) {
    telvo::testing::TempDir node;
    const BoardCall board = family.board(CallKind::kRemote, now, node.path());
    const Damage damage = family.damages(board, node.path())[i];
    SCOPED_TRACE(damage.what);
    PrepareNode(node.path(), board);
    for (const auto& [name, bytes] : damage.files)
      WriteNodeFile(node.path(), name, bytes);
    const NodeFiles before = Snapshot(node.path());

    DoorProcess door(node.path(), Options(board, CallKind::kRemote));
    if (!damage.message.empty()) {
      EXPECT_TRUE(door.ConsoleShows(damage.message))
          << door.console_screen().Text();
      door.SysopTypes(" ");  // a local key cuts a pause short
    }
    EXPECT_EQ(door.WaitForExit(), 0);
    if (damage.message.empty()) {
      EXPECT_EQ(door.console_screen().Text().find_first_not_of(" \n"),
                std::string::npos)
          << door.console_screen().Text();
    }
    // The line was never opened, and no file changed but the error log.
    EXPECT_EQ(door.caller_bytes(), "");
    NodeFiles after = Snapshot(node.path());
    const auto log = after.find("HINGEX.ERR");
    if (damage.error_number == 0) {
      EXPECT_EQ(log, after.end());
    } else if (log == after.end()) {
      ADD_FAILURE() << "no error logged";
    } else {
      std::smatch number;
      ASSERT_TRUE(std::regex_search(log->second, number,
                                    std::regex("ERROR # +(\\d+) +in Line")))
          << log->second;
      if (damage.error_number > 0) {
        EXPECT_EQ(std::stoi(number[1]), damage.error_number);
      }
      after.erase(log);
    }
    EXPECT_EQ(after, before) << Difference(before, after);
  }
}

INSTANTIATE_TEST_SUITE_P(Families, DropFiles, ::testing::ValuesIn(Families()),
                         [](const ::testing::TestParamInfo<Family>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace telvo::e2e
