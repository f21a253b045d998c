#include "service/typed_upload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "errors/door_end.h"
#include "service/account_file.h"
#include "service/text_capture.h"
#include "service/upload_file.h"
#include "testing/service_call_fixture.h"

namespace telvo {
namespace {

using namespace std::chrono_literals;
using namespace std::literals;

constexpr std::string_view kName = "letter.txt\r";

// The caller "B", record 2 of three, has chosen typed text; every test
// uploads through the main menu's item as the caller would.
class TypedUploadTest : public testing::ServiceCallFixture {
 protected:
  TypedUploadTest() : ServiceCallFixture("B") {
    AccountFile file;
    for (const char* name : {"A", "B", "C"}) file.Append(NewAccount(name));
    LookupAccount(service);
    service.AccountBuffer.Protocol = kTypedTextProtocol;
  }

  // The caller answers the closing pause a while after the upload's end.
  void AnswerPauseAfter(std::chrono::milliseconds after) {
    call.clock.At(after, [this] { line->Queue("\r"); });
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  // On the local screen, which shows what the caller is sent.
  bool Shows(std::string_view text) const {
    for (int row = 1; row <= 23; ++row) {
      if (call.Row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  bool Sent(std::string_view text) const {
    return line->sent().find(text) != std::string::npos;
  }
};

TEST_F(TypedUploadTest, APasteIsStoredWithCrLfAndTheCallerToldItsSize) {
  const std::set<std::string> before = Files();
  line->Queue(kName);
  line->Queue("Dear Sir,\n\n\tThe parts came.\rJos\x82\r\n.\r\nleft over");
  AnswerPauseAfter(1s);
  UploadFile(service);

  const std::string text = "Dear Sir,\r\n\r\n\tThe parts came.\r\nJos\x82\r\n";
  EXPECT_EQ(dir.Read("LETTER.TXT"), text);
  std::set<std::string> after = before;
  after.insert("LETTER.TXT");
  EXPECT_EQ(Files(), after) << "no temporary is left";
  EXPECT_EQ(service.UploadFileName, "LETTER.TXT");
  EXPECT_TRUE(call.programs.runs.empty());

  EXPECT_TRUE(Shows("Upload LETTER.TXT now, using Text (type or paste)"));
  EXPECT_TRUE(Sent("End it with a line holding only a full stop"));
  EXPECT_TRUE(
      Sent("Ctrl-C, or ESC on a line of its own, abandons the upload."));
  EXPECT_TRUE(
      Sent("At most 64 KiB or 2000 lines of text (up to 12 fax pages)."));
  // The caller sees the text again, whole lines in one piece.
  EXPECT_TRUE(Sent(text));
  EXPECT_TRUE(Sent("LETTER.TXT received: 37 bytes, 1 fax page."));
  // What followed the end mark answered nothing.
  EXPECT_EQ(call.door.display.InputText, "");
  EXPECT_FALSE(line->DataReady());
}

TEST_F(TypedUploadTest, EveryOtherEndingKeepsNothing) {
  const std::string too_long(kMaxCaptureBytes, 'x');
  const struct {
    const char* what;
    std::string paste;
    std::string_view said;
  } cases[] = {
      {"Ctrl-C", "one\rtwo\x03", "Upload abandoned: nothing was kept."},
      {"ESC alone", "one\r\x1b\r", "Upload abandoned: nothing was kept."},
      {"past the limit", too_long + "\r.\r",
       "The text is longer than 64 KiB or 2000 lines: nothing was kept."},
      {"nothing but the end mark", ".\r", "No text came: nothing was kept."},
  };
  const std::set<std::string> before = Files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    line->ClearSent();
    line->Queue(kName);
    line->Queue(c.paste);
    AnswerPauseAfter(5s);
    UploadFile(service);
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(Sent(c.said));
    EXPECT_EQ(call.door.display.InputText, "");
  }
}

// The rest of a paste that is no longer wanted still arrives for a while; it
// is dropped until the line has been quiet, rather than read as menu keys.
TEST_F(TypedUploadTest, TheRestOfAnAbandonedPasteIsDropped) {
  line->Queue(kName);
  line->Queue("first part\r\x03");
  call.clock.At(500ms, [this] { line->Queue("1G4 the rest\r"); });
  call.clock.At(1200ms, [this] { line->Queue("*and more\r"); });
  AnswerPauseAfter(10s);
  UploadFile(service);
  EXPECT_TRUE(Sent("Upload abandoned: nothing was kept."));
  // Enter alone answered the pause.
  EXPECT_EQ(call.door.display.InputText, "");
  EXPECT_FALSE(dir.Exists("LETTER.TXT"));
}

// A paste is activity: a text sent in pieces over longer than the keyboard
// limit is taken whole. Silence in the middle of one still ends the call.
TEST_F(TypedUploadTest, TheCallsLimitsKeepRunning) {
  line->Queue(kName);
  for (int piece = 1; piece <= 5; ++piece) {
    call.clock.At(std::chrono::seconds(200 * piece), [this, piece] {
      line->Queue("piece " + std::to_string(piece) + "\r");
    });
  }
  call.clock.At(1100s, [this] { line->Queue(".\r"); });
  AnswerPauseAfter(1101s);
  UploadFile(service);
  EXPECT_EQ(dir.Read("LETTER.TXT"),
            "piece 1\r\npiece 2\r\npiece 3\r\npiece 4\r\npiece 5\r\n");

  line->Queue("second.txt\rhalf a line");
  EXPECT_THROW(UploadFile(service), DoorEnd);
  EXPECT_TRUE(Sent("Keyboard timeout after 4.0 minutes . . ."));
  EXPECT_FALSE(dir.Exists("SECOND.TXT"));
}

TEST_F(TypedUploadTest, AHangUpMidPasteLeavesNothingBehind) {
  const std::set<std::string> before = Files();
  line->Queue(kName);
  line->Queue("one\rtwo\r");
  call.clock.At(300ms, [this] { line->DropCarrier(); });
  EXPECT_THROW(UploadFile(service), DoorEnd);
  EXPECT_EQ(Files(), before);
}

}  // namespace
}  // namespace telvo
