// Hostile input end to end: what a caller types, what the caller's terminal
// answers and what a board's drop file holds may be anything at all. None of
// it may reach a shell, a file other than the caller's upload, or the sysop's
// terminal as a control sequence the door did not make itself.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "demo_node.h"
#include "door_process.h"
#include "dropfiles/text_file.h"
#include "service/account_record.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

using telvo::testing::CrLfLines;
using telvo::testing::JoinCrLf;
using telvo::testing::SampleDoorSys;

// The end of "Press <ENTER> to Continue", whose ENTER may come in colour.
constexpr std::string_view kPause = "to Continue";
constexpr std::string_view kMenuPrompt = "Your Choice? ";
constexpr std::string_view kNotPlain = "Please give just a file name";

// The fault in what the door sent the sysop's terminal, or "" when all of it
// is the console's own rendering: CSI sequences for the cursor, colours,
// erasing, the scroll region and modes; line feeds and bells; well-formed
// UTF-8 without C1 controls.
std::string TerminalFault(std::string_view out) {
  auto at = [](const char* what, std::size_t i) {
    return std::string(what) + " at byte " + std::to_string(i);
  };
  for (std::size_t i = 0; i < out.size();) {
    const auto byte = static_cast<std::uint8_t>(out[i]);
    if (byte == 0x1B) {
      if (i + 1 >= out.size() || out[i + 1] != '[') return at("bare ESC", i);
      std::size_t end = i + 2;
      if (end < out.size() && out[end] == '?') ++end;
      while (end < out.size() &&
             (std::isdigit(static_cast<unsigned char>(out[end])) ||
              out[end] == ';')) {
        ++end;
      }
      if (end >= out.size() ||
          std::string_view("HmJrhl").find(out[end]) == std::string_view::npos) {
        return at("foreign sequence", i);
      }
      i = end + 1;
    } else if (byte == '\n' || byte == '\a') {
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      return at("control character", i);
    } else if (byte < 0x80) {
      ++i;
    } else {
      const int more = byte >= 0xF8   ? -1
                       : byte >= 0xF0 ? 3
                       : byte >= 0xE0 ? 2
                       : byte >= 0xC0 ? 1
                                      : -1;
      if (more < 0 || i + more >= out.size()) return at("broken UTF-8", i);
      char32_t cp = byte & (0x3F >> more);
      for (int k = 1; k <= more; ++k) {
        const auto next = static_cast<std::uint8_t>(out[i + k]);
        if ((next & 0xC0) != 0x80) return at("broken UTF-8", i);
        cp = (cp << 6) | (next & 0x3F);
      }
      if (cp >= 0x80 && cp <= 0x9F) return at("C1 control", i);
      i += static_cast<std::size_t>(more) + 1;
    }
  }
  return "";
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDemoFiles(node);
    // The transfer as the caller's program would end it: the file arrives.
    Executable("ZMD.BAT",
               "#!/bin/sh\nprintf '%s\\n' \"$@\" > ZMD.ARGS\n"
               "printf 'One page\\r\\n' > LETTER.TXT\n");
    // A fax program that keeps the arguments it was given, one a line.
    Executable("BITFAX",
               "#!/bin/sh\nprintf '%s\\n' \"$@\" > BITFAX.ARGS\n"
               "printf 'Result: OK\\r\\n' > BITFAXTX.LOG\n");
    AccountRecord account = NewAccount("JOHN Q DOE");
    account.PageCredits = 50;
    account.Protocol = 6;  // Zmodem
    account.LongDistance = 'Y';
    node.Write("FAXUSER.DAT", EncodeAccountRecord(account));
    door_sys = SampleDoorSys();
    door_sys[0] = "COM2:";
    node.Write("TELVO.CFG", CrLfLines({"DOOR.SYS", "Test Board", "Bob", "Sysop",
                                       "TXT", "503", "206", "360"}));
  }

  void Executable(const std::string& name, const std::string& script) {
    node.Write(name, script);
    std::filesystem::permissions(node / name,
                                 std::filesystem::perms::owner_all);
  }

  void Start(DoorOptions options = {}) {
    node.Write("DOOR.SYS", JoinCrLf(door_sys));
    options.arguments = {"TELVO.CFG"};
    door = std::make_unique<DoorProcess>(node.path(), options);
  }

  // From the start of the call to the menu. A caller without ANSI is first
  // told that the screens need it.
  void PastTheWelcome(bool ansi = true) {
    std::size_t mark = 0;
    if (!ansi) {
      ASSERT_TRUE(SentSince(0, "Type Q to QUIT"));
      mark = door->caller_bytes().find("Type Q to QUIT");
      ASSERT_TRUE(SentSince(mark, kPause));
      mark = door->caller_bytes().size();
      door->CallerTypes("\r");
    }
    ASSERT_TRUE(SentSince(mark, "Online Faxing Provided By:"));
    ASSERT_TRUE(SentSince(mark, kPause));
    mark = door->caller_bytes().size();
    door->CallerTypes("\r");
    ASSERT_TRUE(SentSince(mark, "in DOORWAY Mode"));
    mark = door->caller_bytes().size();
    door->CallerTypes("\r");
    ASSERT_TRUE(SentSince(mark, kMenuPrompt));
  }

  // Whether the caller has been sent `text` since byte `mark`.
  bool SentSince(std::size_t mark, std::string_view text) {
    return door->PumpUntil([&] {
      return door->caller_bytes().find(text, mark) != std::string::npos;
    });
  }

  std::vector<std::string> door_sys;
  telvo::testing::TempDir node;
  std::unique_ptr<DoorProcess> door;
};

TEST_F(HostileInput, CallerAnswersReachNoShellNoOtherFileAndNotTheSysop) {
  Start();
  PastTheWelcome();

  // Answers to "which file?", and what the door must say to each. Whatever
  // it says, the caller is back at the menu afterwards.
  // Answers stay within the line (past column 80 the input ends at the last
  // blank and the rest of the typing goes to the next question).
  // A command that ran would leave "pwned" in the node directory.
  const struct {
    std::string answer;
    std::string_view said;
  } answers[] = {
      {"$(touch${IFS}pwned)", kNotPlain},
      {"x; sh -c 'touch pwned'", kNotPlain},
      {"`touch pwned`.txt", kNotPlain},
      {"/etc/passwd", kNotPlain},
      {"..\\..\\TELVO.CFG", kNotPlain},
      {"-rf", kNotPlain},
      {std::string(4096, 'A'), kNotPlain},
      {"X\x1b[2J\x1b]0;pwned\x07Y.TXT", kNotPlain},
      // NUL is no typing: this is "ab/c".
      {std::string("a\0b\0/c", 7), kNotPlain},
      {"FAXUSER.DAT", "is one of the fax service's own files"},
      {"door.sys", "is already here"},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.answer.substr(0, 40));
    std::size_t mark = door->caller_bytes().size();
    door->CallerTypes("1");
    ASSERT_TRUE(SentSince(mark, "to Upload :"));
    mark = door->caller_bytes().size();
    door->CallerTypes(a.answer + "\r");
    ASSERT_TRUE(SentSince(mark, a.said)) << door->caller_screen().Text();
    mark = door->caller_bytes().size();
    door->CallerTypes("\r");
    ASSERT_TRUE(SentSince(mark, kMenuPrompt));
  }
  // Bytes above 127 are no typing at all: the answer is empty, nothing is
  // said and the menu comes back.
  std::size_t mark = door->caller_bytes().size();
  door->CallerTypes("1");
  ASSERT_TRUE(SentSince(mark, "to Upload :"));
  mark = door->caller_bytes().size();
  door->CallerTypes("\xE9\xC9\xFF\x9B\r");
  ASSERT_TRUE(SentSince(mark, kMenuPrompt));
  EXPECT_EQ(door->caller_bytes().find("Please", mark), std::string::npos);
  EXPECT_FALSE(node.Exists("ZMD.ARGS")) << "a transfer ran for a refused name";

  // A plain name is uploaded; the batch file gets the port and nothing else.
  mark = door->caller_bytes().size();
  door->CallerTypes("1");
  ASSERT_TRUE(SentSince(mark, "to Upload :"));
  mark = door->caller_bytes().size();
  door->CallerTypes("letter.txt\r");
  ASSERT_TRUE(SentSince(mark, kMenuPrompt));
  EXPECT_EQ(node.Read("ZMD.ARGS"), "2\n");

  // A number that a shell would run as a pipe into sh and a redirection
  // reaches the fax program as one argument of plain bytes.
  mark = door->caller_bytes().size();
  door->CallerTypes("4");
  ASSERT_TRUE(SentSince(mark, "Enter Area Code"));
  door->CallerTypes("800");
  ASSERT_TRUE(SentSince(mark, "Enter Prefix"));
  door->CallerTypes("|sh");
  ASSERT_TRUE(SentSince(mark, "Enter Number"));
  door->CallerTypes(">pwn");
  ASSERT_TRUE(SentSince(mark, "Correct? [Y/N]"));
  door->CallerTypes("Y");
  ASSERT_TRUE(SentSince(mark, "Need to be Added"));
  door->CallerTypes("N");
  ASSERT_TRUE(SentSince(mark, "successfully"));
  EXPECT_EQ(node.Read("BITFAX.ARGS"), "-FLETTER.TXT\n-P800|sh>pwn\n");

  ASSERT_TRUE(SentSince(mark, kPause));
  mark = door->caller_bytes().size();
  door->CallerTypes("\r");
  ASSERT_TRUE(SentSince(mark, kMenuPrompt));
  door->CallerTypes("Q");
  EXPECT_EQ(door->WaitForExit(), 0);

  // The upload was sent and deleted; nothing else appeared in the node.
  EXPECT_EQ(
      Entries(node.path()),
      (std::set<std::string>{"BITFAX", "BITFAX.ARGS", "DOOR.SYS", "FAXUSER.DAT",
                             "INSTRUCT.TXT", "TELVO.CFG", "TELVOWLC.ANS",
                             "TELVOWLC.ASC", "ZMD.ARGS", "ZMD.BAT"}));
  EXPECT_EQ(TerminalFault(door->console_bytes()), "");
}

TEST_F(HostileInput, EscapesInTheDropFileAndGarbageForTheProbeStayInert) {
  door_sys[9] = "JOHN \x1b]0;owned\x07\x1b[2J DOE";
  door_sys[10] =
      "\x1b[5;31mEVIL\x9b"
      "2J CITY";
  // What the caller's terminal sends instead of a cursor report. The G's
  // would log the caller off if any of them were taken for a menu key.
  const struct {
    std::string what;
    std::string garbage;
    bool ansi;  // the door's verdict: an answer began, so ANSI it is
  } probes[] = {
      {"no bracket",
       std::string("\0\xff\x1b]0;x\x07", 7) + std::string(4096, 'G'), false},
      {"bracket, no R", "\x1b[99;GGGG" + std::string(200, 'G'), true},
  };
  for (const auto& probe : probes) {
    SCOPED_TRACE(probe.what);
    DoorOptions options;
    options.answer_ansi_probe = false;
    Start(options);
    ASSERT_TRUE(door->PumpUntil([&] {
      return door->caller_bytes().find("\x1b[6n") != std::string::npos;
    }));
    door->CallerTypes(probe.garbage);
    PastTheWelcome(probe.ansi);
    EXPECT_EQ(door->caller_bytes().find("requires ANSI") == std::string::npos,
              probe.ansi);
    ASSERT_TRUE(door->ConsoleShows("JOHN"));
    door->CallerTypes("Q");
    EXPECT_EQ(door->WaitForExit(), 0);

    EXPECT_EQ(TerminalFault(door->console_bytes()), "");
    // The name and city go back to the board exactly as it wrote them.
    const std::vector<std::string> back = ReadTextLines(node / "DOOR.SYS");
    ASSERT_EQ(back.size(), 52u);
    EXPECT_EQ(back[9], door_sys[9]);
    EXPECT_EQ(back[10], door_sys[10]);
  }
}

}  // namespace
}  // namespace telvo::e2e
