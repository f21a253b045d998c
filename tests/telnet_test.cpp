// A whole call over a TCP connection driven as a telnet client drives it, and
// calls started from a DOOR32.SYS in the forms boards write it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo_node.h"
#include "door_process.h"
#include "dropfiles/text_file.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::e2e {
namespace {

using telvo::testing::CrLfLines;

constexpr int kIac = 255, kWill = 251, kWont = 252, kDo = 253, kDont = 254;
constexpr int kSb = 250, kSe = 240, kNop = 241;
constexpr int kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
constexpr int kTerminalType = 24, kNaws = 31;

constexpr std::string_view kPause = "Press <ENTER> to Continue";
constexpr std::string_view kF10 = "\x1b[21~";

std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int byte : bytes) text.push_back(static_cast<char>(byte));
  return text;
}

// The window size report a client sends when its window is 80 by 25: its
// parameters read as NUL 'P' NUL 25, the DOORWAY code for cursor down.
const std::string kWindowSize =
    Bytes({kIac, kSb, kNaws, 0, 80, 0, 25, kIac, kSe});

// What a client sends as soon as it connects: it wants the server to echo
// and to go without go-ahead, offers binary both ways, a window size and a
// terminal type, and reports its window at once.
const std::string kClientOpening = Bytes({kIac, kDo,   kEcho,
                                          kIac, kDo,   kSuppressGoAhead,
                                          kIac, kWill, kSuppressGoAhead,
                                          kIac, kWill, kBinary,
                                          kIac, kDo,   kBinary,
                                          kIac, kWill, kNaws,
                                          kIac, kWill, kTerminalType}) +
                                   kWindowSize;

// The caller's telnet client, strict about what it receives: commands are
// taken out of the screen's bytes and kept, and every byte that is not
// well-formed telnet from a server is noted.
class TelnetClient {
 public:
  std::string Receive(std::string_view bytes) {
    std::string data;
    for (char c : bytes) {
      const int byte = static_cast<unsigned char>(c);
      if (verb_ != 0) {
        commands_.push_back(Bytes({kIac, verb_, byte}));
        verb_ = 0;
      } else if (after_iac_) {
        after_iac_ = false;
        if (byte == kIac) {
          data.push_back(c);
        } else if (byte >= kWill && byte <= kDont) {
          verb_ = byte;
        } else {
          faults_.push_back("IAC " + std::to_string(byte));
        }
      } else if (byte == kIac) {
        after_iac_ = true;
      } else {
        data.push_back(c);
      }
    }
    data_ += data;
    return data;
  }

  const std::vector<std::string>& commands() const { return commands_; }
  const std::vector<std::string>& faults() const { return faults_; }
  // Everything the client's screen was given.
  const std::string& data() const { return data_; }

 private:
  bool after_iac_ = false;
  int verb_ = 0;
  std::vector<std::string> commands_, faults_;
  std::string data_;
};

class TelnetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDemoFiles(node);
    WriteDoorSys(node);
  }

  void Configure(const std::string& drop_file) {
    node.Write("TELVO.CFG", CrLfLines({drop_file, "Test Board", "Bob", "Sysop",
                                       "TXT", "503", "206", "360"}));
  }

  DoorOptions TelnetCaller(const std::string& line_value) {
    return DoorOptions{
        .arguments = {"TELVO.CFG"},
        .environment = {},
        .caller_tcp = true,
        .caller_line_value = line_value,
        .caller_client =
            [client = client](std::string_view bytes) {
              return client->Receive(bytes);
            },
    };
  }

  // Answers the start-up screens up to the menu, pressing Enter as the
  // client at hand sends it.
  void ToMenu(DoorProcess& door, const std::string& enter1,
              const std::string& enter2) {
    ASSERT_TRUE(door.CallerSees("Online Faxing Provided By:"));
    ASSERT_TRUE(door.CallerSees(kPause));
    door.CallerTypes(enter1);
    ASSERT_TRUE(door.CallerSees("IMPORTANT NOTICE"));
    ASSERT_TRUE(door.CallerSees("in DOORWAY Mode of QModem or Telix"));
    door.CallerTypes(enter2);
    ASSERT_TRUE(door.CallerSees("Your Choice?"));
  }

  telvo::testing::TempDir node;
  std::shared_ptr<TelnetClient> client = std::make_shared<TelnetClient>();
};

TEST_F(TelnetTest, CallGoesAsOnAPlainSocketAndTheClientGetsWellFormedTelnet) {
  Configure("DOOR.SYS");
  std::string plain_menu;
  {
    DoorProcess plain(node.path(), DoorOptions{.arguments = {"TELVO.CFG"},
                                               .environment = {}});
    ToMenu(plain, "\r", "\r");
    plain_menu = plain.caller_screen().Text();
    plain.CallerTypes("q");
    EXPECT_EQ(plain.WaitForExit(), 0);
  }
  WriteDoorSys(node);

  DoorProcess door(node.path(), TelnetCaller("telnet:3"));
  door.CallerTypes(kClientOpening);
  // Clients end a line with CR LF or CR NUL.
  ToMenu(door, "\r\n", std::string("\r\0", 2));
  TerminalScreen& screen = door.caller_screen();
  EXPECT_EQ(screen.Text(), plain_menu);

  // Window size reports while the menu waits move nothing: one cursor down
  // and Enter choose item 2 (colour off), not item 3 (the instructions).
  ASSERT_EQ(screen.BackgroundAt(4, 28), 7);
  door.CallerTypes(kWindowSize + Bytes({kIac, kNop}) + kWindowSize +
                   std::string("\0P", 2) + kWindowSize + "\r\n");
  ASSERT_TRUE(door.PumpUntil([&] {
    return screen.BackgroundAt(4, 28) == 0 && screen.Shows("G. LogOff BBS");
  })) << screen.Text();
  EXPECT_FALSE(screen.Shows("Press <ENTER> to Continue or <E> to Exit"));

  // In a chat a 255 typed (doubled on the wire) is one byte, which the
  // door ignores as it ignores every byte above 127; the rest goes on.
  door.SysopTypes(kF10);
  ASSERT_TRUE(door.CallerSees("Sysop CHAT active at"));
  door.CallerTypes("a" + Bytes({kIac, kIac}) + "bc" + kWindowSize + "d");
  EXPECT_TRUE(door.CallerSees("abcd")) << screen.Text();
  EXPECT_TRUE(door.ConsoleShows("abcd")) << door.console_screen().Text();
  door.SysopTypes("\x1b");
  ASSERT_TRUE(door.CallerSees("Sysop CHAT ended at"));

  door.CallerTypes("q");
  EXPECT_TRUE(door.CallerSees("Thank you for using Telvo"));
  EXPECT_EQ(door.WaitForExit(), 0);

  // The door's offers come first; of the client's opening it answers only
  // what was not already agreed, once; window size reports get no answer.
  EXPECT_TRUE(client->faults().empty()) << client->faults().front();
  const std::vector<std::string> expected = {
      Bytes({kIac, kWill, kBinary}),          Bytes({kIac, kWill, kEcho}),
      Bytes({kIac, kWill, kSuppressGoAhead}), Bytes({kIac, kDo, kBinary}),
      Bytes({kIac, kDo, kSuppressGoAhead}),   Bytes({kIac, kDont, kNaws}),
      Bytes({kIac, kDont, kTerminalType}),
  };
  EXPECT_EQ(client->commands(), expected);
  EXPECT_EQ(door.caller_bytes().substr(0, 12),
            Bytes({kIac, kWill, kBinary, kIac, kWill, kEcho, kIac, kWill,
                   kSuppressGoAhead, kIac, kDo, kBinary}));
}

TEST_F(TelnetTest, Door32SysStartsTheCallOnTheLineItNames) {
  Configure("DOOR32.SYS");
  struct Case {
    const char* what;
    std::string comm_type, handle;
    bool telnet, on_stdio, local;
  } cases[] = {
      {"a telnet socket handed down", "2", "3", true, false, false},
      {"a stdio door", "2", "-1", false, true, false},
      {"the sysop's own logon", "0", "-1", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string door32 =
        CrLfLines({c.comm_type, c.handle, "57600", "Test Board", "12",
                   "Ann Lee", "ANNIE", "20", "30", "1", "1"});
    node.Write("DOOR32.SYS", door32);
    client = std::make_shared<TelnetClient>();
    DoorOptions options = c.telnet ? TelnetCaller("")
                                   : DoorOptions{.arguments = {"TELVO.CFG"},
                                                 .environment = {},
                                                 .caller_line_value = "",
                                                 .caller_on_stdio = c.on_stdio};
    DoorProcess door(node.path(), std::move(options));

    if (c.local) {
      ASSERT_TRUE(door.ConsoleShows(kPause));
      door.SysopTypes("\r");
      ASSERT_TRUE(door.ConsoleShows("IMPORTANT NOTICE"));
      door.SysopTypes("\r");
      ASSERT_TRUE(door.ConsoleShows("Your Choice?"));
      door.SysopTypes("q");
    } else {
      ToMenu(door, "\r", "\r");
      EXPECT_TRUE(door.caller_screen().Shows("Telvo Menu"));
      door.CallerTypes("q");
      EXPECT_TRUE(door.CallerSees("Thank you for using Telvo"));
    }
    EXPECT_EQ(door.WaitForExit(), 0);

    if (c.local) {
      EXPECT_EQ(door.caller_bytes(), "");
    }
    // Only the telnet line speaks telnet.
    EXPECT_EQ(door.caller_bytes().find('\xff') != std::string::npos, c.telnet);
    EXPECT_TRUE(client->faults().empty());
    // Boards do not read it back: it stays as they wrote it.
    EXPECT_EQ(node.Read("DOOR32.SYS"), door32);
  }
}

}  // namespace
}  // namespace telvo::e2e
