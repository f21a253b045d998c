// A CP437 caller whose terminal sends DOORWAY cursor codes gets, byte for
// byte, the session that such a caller has always got: the bytes of one
// scripted call are kept in tests/golden and every build must send them again.
// Only the character-set probe that follows the ANSI answer (and the blanks
// that wipe its trace) may come in between.
//
// TELVO_RECORD_GOLDEN=1 writes the file anew (without the probe) instead of
// comparing with it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "demo_node.h"
#include "door_process.h"
#include "testing/door_sys_fixture.h"
#include "testing/occurrences.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

using telvo::testing::Occurrences;

const std::filesystem::path kGolden =
    std::filesystem::path(TELVO_TESTS_DIR) / "golden" / "doorway_session.bytes";

// The character-set probe and its clean-up, as the door sends them right
// after the terminal has answered the ANSI probe.
constexpr std::string_view kCharsetProbe = "\r\xEF\xBB\xBF\x1b[6n\r   \r";

std::string WithoutFirst(std::string bytes, std::string_view part) {
  std::size_t at = bytes.find(part);
  if (at != std::string::npos) bytes.erase(at, part.size());
  return bytes;
}

class DoorwaySession {
 public:
  explicit DoorwaySession(DoorProcess& door) : door_(door) {}

  // Types the keys once `text` has been sent `count` times in all.
  void After(std::string_view text, std::size_t count, std::string_view keys) {
    ASSERT_TRUE(door_.PumpUntil([&] {
      return Occurrences(door_.caller_bytes(), text) >= count;
    })) << "waiting for "
        << count << " x " << text;
    door_.CallerTypes(keys);
  }

 private:
  DoorProcess& door_;
};

std::string RecordedSession(const std::string& node) {
  DoorProcess door(node,
                   DoorOptions{.arguments = {"TELVO.CFG"}, .environment = {}});
  DoorwaySession call(door);
  const std::string_view choice = "Your Choice?";
  // Prompts as they appear in the bytes, between colour changes.
  const std::string_view pause = "> to Continue \x1b";
  const std::string_view page = "> to Exit ";
  call.After("Online Faxing Provided By:", 1, "");
  call.After(pause, 1, "\r");
  call.After("in DOORWAY Mode of QModem or Telix", 1, "\r");
  // The bar down twice and up once with the DOORWAY codes (NUL, scan code).
  call.After(choice, 1, std::string("\0P", 2));
  call.After(choice, 2, std::string("\0P", 2));
  call.After(choice, 3, std::string("\0H", 2));
  call.After(choice, 4, "3");  // the instructions, page by page
  call.After(page, 1, "\r");
  call.After(page, 2, "e");
  call.After(pause, 3, "\r");
  call.After(choice, 5, "5");  // the protocol menu: the sixth protocol
  call.After("Make Your Selection : ", 1, "6");
  call.After(choice, 6, "2");  // colour off, and on again
  call.After(choice, 7, "2");
  call.After(choice, 8, "q");
  EXPECT_EQ(door.WaitForExit(), 0);
  return door.caller_bytes();
}

TEST(DoorwaySessionTest, ACp437DoorwayCallerGetsTheSameBytesAsEver) {
  telvo::testing::TempDir node;
  CopyDemoFiles(node);
  WriteDoorSys(node);
  WriteConfiguration(node);

  const std::string session = RecordedSession(node.path());
  ASSERT_FALSE(::testing::Test::HasFailure());
  const char* record = std::getenv("TELVO_RECORD_GOLDEN");
  if (record != nullptr && std::string(record) == "1") {
    // Kept as the session without the probe, the way callers always got it.
    std::ofstream(kGolden, std::ios::binary)
        << WithoutFirst(session, kCharsetProbe);
    GTEST_SKIP() << "recorded " << kGolden;
  }
  std::ifstream file(kGolden, std::ios::binary);
  ASSERT_TRUE(file) << kGolden;
  const std::string golden{std::istreambuf_iterator<char>(file), {}};
  // The probe follows the ANSI question at once (the door sends it when the
  // answer has come), and nothing else differs.
  const std::string_view ansi_probe = "\x1b[6n";
  EXPECT_EQ(session.find(kCharsetProbe),
            golden.find(ansi_probe) + ansi_probe.size());
  const std::string compared = WithoutFirst(session, kCharsetProbe);
  EXPECT_EQ(compared.size(), golden.size());
  EXPECT_TRUE(compared == golden)
      << "first difference at byte "
      << std::distance(golden.begin(),
                       std::mismatch(golden.begin(), golden.end(),
                                     compared.begin(), compared.end())
                           .first);
}

}  // namespace
}  // namespace telvo::e2e
