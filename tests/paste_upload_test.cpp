// Uploads without a transfer program: the caller pastes (or types) the text
// into the door over the line, as from an ssh, web or plain telnet client.
// The text then goes out through the demo's BITFAX like any upload.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "demo_node.h"
#include "door_process.h"
#include "service/account_record.h"
#include "service/upload_file.h"
#include "testing/door_sys_fixture.h"
#include "testing/fax_verdicts.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

namespace fs = std::filesystem;
using telvo::testing::SampleDoorSys;

constexpr std::string_view kPause = "> to Continue";
constexpr std::string_view kMenuPrompt = "Your Choice? ";
constexpr std::string_view kUploadPrompt =
    "Enter Name + Extension of ASCII File to Upload : ";
constexpr std::string_view kReady = "fax pages).";
constexpr std::string_view kCaller = "JOHN Q DOE";  // SampleDoorSys line 10

class PasteUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDemoFiles(node);
    // The demo's BITFAX renders its pages with the fax-pages beside it.
    for (const char* name : {"BITFAX", "fax-pages"}) {
      fs::copy_file(std::string(TELVO_DEMO_DIR) + "/" + name, node / name);
    }
    WriteDoorSys(node);
    WriteConfiguration(node);
  }

  // A call at the main menu, the caller's account holding `protocol`.
  void CallToMenu(std::int16_t protocol,
                  std::map<std::string, std::string> environment = {}) {
    node.Write("FAXUSER.DAT", EncodeAccountRecord({.Name = AccountName(kCaller),
                                                   .PageCredits = 0,
                                                   .Protocol = protocol,
                                                   .PagesSent = 0,
                                                   .LongDistance = 'N'}));
    door = std::make_unique<DoorProcess>(
        node.path(), DoorOptions{.arguments = {"TELVO.CFG"},
                                 .environment = std::move(environment)});
    ASSERT_TRUE(Next(kPause));
    Type("\r");
    ASSERT_TRUE(Next("IMPORTANT NOTICE"));
    ASSERT_TRUE(Next(kPause));
    Type("\r");
    ASSERT_TRUE(Next(kMenuPrompt));
  }

  // Menu key 1 and the name; the door is then waiting for the text.
  void StartUpload(std::string_view name) {
    Type("1");
    ASSERT_TRUE(Next(kUploadPrompt));
    Type(std::string(name) + "\r");
    ASSERT_TRUE(Next(kReady));
  }

  void Type(std::string_view keys) { door->CallerTypes(keys); }

  // Waits for the text among the bytes the caller received since the last
  // text waited for, and moves past it.
  bool Next(std::string_view text) {
    std::size_t at = std::string::npos;
    const bool found = door->PumpUntil([&] {
      at = door->caller_bytes().find(text, seen);
      return at != std::string::npos;
    });
    if (found) seen = at + text.size();
    return found;
  }

  std::set<std::string> Listing(const fs::path& dir) const {
    std::set<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.insert(entry.path().filename().string());
    return names;
  }

  telvo::testing::TempDir node;
  std::unique_ptr<DoorProcess> door;
  std::size_t seen = 0;
};

// Lines as an editor saves them, LF only, tabs and all; 300 of them.
std::string ThreeHundredLines() {
  std::string text;
  for (int i = 1; i <= 300; ++i) {
    text += "Line " + std::to_string(i) + "\tof the letter: parts " +
            std::string(static_cast<std::size_t>(i % 40), '#') + "\n";
  }
  return text;
}

std::string WithCrLf(std::string_view lf_text) {
  std::string text;
  for (char c : lf_text) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

TEST_F(PasteUpload, APasteOfThreeHundredLinesIsFaxed) {
  CallToMenu(0);
  ASSERT_FALSE(HasFatalFailure());
  Type("5");
  ASSERT_TRUE(Next("Make Your Selection : "));
  EXPECT_TRUE(door->caller_screen().Shows("7.  Text (type or paste)"));
  EXPECT_TRUE(door->caller_screen().Shows("8.  Return to Main Menu"));
  Type("7");
  ASSERT_TRUE(Next(kMenuPrompt));
  EXPECT_EQ(node.Read("FAXUSER.DAT").substr(32, 2), std::string("\x07\x00", 2));

  StartUpload("letter.txt");
  ASSERT_FALSE(HasFatalFailure());
  const std::string pasted = ThreeHundredLines();
  Type(pasted + ".\n");
  const std::string stored = WithCrLf(pasted);
  ASSERT_TRUE(Next("LETTER.TXT received: " + std::to_string(stored.size()) +
                   " bytes, 2 fax pages."));
  EXPECT_EQ(node.Read("LETTER.TXT"), stored);
  ASSERT_TRUE(Next(kPause));
  Type("\r");
  ASSERT_TRUE(Next(kMenuPrompt));

  // 800 numbers are free: no credits needed.
  Type("4");
  ASSERT_TRUE(Next("Number of Pages to Send =  2"));
  ASSERT_TRUE(Next("Enter Area Code"));
  Type("800");
  ASSERT_TRUE(Next("Enter Prefix: "));
  Type("555");
  ASSERT_TRUE(Next("Enter Number: "));
  Type("1234");
  ASSERT_TRUE(Next(", Correct? [Y/N]: "));
  Type("Y");
  ASSERT_TRUE(Next("Need to be Added to Place This Call"));
  Type("Y");
  ASSERT_TRUE(Next(telvo::testing::kSent));
  ASSERT_TRUE(Next(kPause));
  Type("\r");
  ASSERT_TRUE(Next(kMenuPrompt));

  // The door charges by size (two pages); the demo renders 66 lines to a
  // page, so the 300 lines come out as five.
  const std::set<std::string> outbox = Listing(node / "outbox");
  EXPECT_EQ(
      std::ranges::count_if(
          outbox, [](const std::string& n) { return n.ends_with(".tif"); }),
      5);
  EXPECT_EQ(
      std::ranges::count_if(
          outbox, [](const std::string& n) { return n.ends_with(".png"); }),
      5);
  EXPECT_FALSE(node.Exists("LETTER.TXT"));
  Type("Q");
  EXPECT_EQ(door->WaitForExit(), 0);
  EXPECT_FALSE(node.Exists("HINGEX.ERR"));
}

TEST_F(PasteUpload, EveryWayAPasteEnds) {
  const std::string too_long(70 * 1024, 'x');
  const struct {
    const char* what;
    std::string pasted;
    bool hang_up;      // the caller's connection goes away after the paste
    std::string kept;  // the file as stored, empty for none
    std::string said;
    std::string charset = "cp437";  // the caller's terminal
  } cases[] = {
      {"Ctrl-Z ends it", "Dear Sir,\r\nthe end\x1a", false,
       "Dear Sir,\r\nthe end\r\n", "NOTE.TXT received: 20 bytes, 1 fax page."},
      {"Ctrl-C abandons it", "Dear Sir,\r\nno, wait\x03", false, "",
       "Upload abandoned: nothing was kept."},
      {"a hang-up in the middle", "Dear Sir,\r\nhalf a li", true, "", ""},
      {"past the size limit", too_long + "\r\n.\r\n", false, "",
       "The text is longer than 64 KiB or 2000 lines: nothing was kept."},
      // e and e grave in UTF-8 are stored as the door's code page has them.
      {"a UTF-8 caller's accents", "Caf\xc3\xa9 cr\xc3\xa8me\r\n.\r\n", false,
       "Caf\x82 cr\x8a"
       "me\r\n",
       "NOTE.TXT received: 12 bytes, 1 fax page.", "utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    seen = 0;
    CallToMenu(kTypedTextProtocol, {{"TELVO_CHARSET", c.charset}});
    if (HasFatalFailure()) return;
    const std::set<std::string> before = Listing(node.path());
    StartUpload("note.txt");
    if (HasFatalFailure()) return;
    Type(c.pasted);
    if (c.hang_up) {
      // The capture has started on the text before the line goes.
      door->CallerHangsUp();
      EXPECT_EQ(door->WaitForExit(), 0);
    } else {
      EXPECT_TRUE(Next(c.said));
      EXPECT_TRUE(Next(kPause));
      Type("\r");
      EXPECT_TRUE(Next(kMenuPrompt));
      Type("Q");
      EXPECT_EQ(door->WaitForExit(), 0);
    }
    std::set<std::string> after = Listing(node.path());
    if (!c.kept.empty()) {
      EXPECT_EQ(node.Read("NOTE.TXT"), c.kept);
      after.erase("NOTE.TXT");
    }
    // DOOR.SYS is written back, nothing else is new: no temporary either.
    EXPECT_EQ(after, before);
    fs::remove(node / "NOTE.TXT");
    EXPECT_FALSE(node.Exists("HINGEX.ERR"));
  }
}

}  // namespace
}  // namespace telvo::e2e
