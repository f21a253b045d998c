/*
 * Tests LocalConsole against a socket pair, a pseudo-terminal and no terminal at all. TestTerminal
 * parses everything the console sends, keeping its own grid, cursor, scroll region and pen, so
 * Shows can compare it cell by cell with the console's model; any byte or sequence it does not
 * expect goes into foreign, which the tests want empty. The pty fixture adds reading with a time
 * limit, a Sync marker that proves earlier output has arrived, and typing keys into the master
 * side.
 */
#include "platform/local_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/cp437.h"
#include "platform/fake_clock.h"

namespace telvo {
namespace {

using std::chrono::milliseconds;

// Just enough of a terminal to follow what LocalConsole sends: cursor
// positions, colours, the scroll region, line feeds and UTF-8 text. Anything
// else it sees is a sequence that should never have reached the sysop's
// terminal, and is kept in `foreign`.
struct TestTerminal {
  // Unicode code points, compared against Cp437ToUnicode of the model's byte.
  char32_t glyph[kScreenRows][kScreenColumns];
  Attribute attr[kScreenRows][kScreenColumns];
  // 1-based cursor and scroll region; the region covers the full height until a CSI r narrows it.
  int row = 1, col = 1, top = 1, bottom = kScreenRows;
  Attribute pen = 0x07;
  bool autowrap = true, cursor_visible = true;
  int bells = 0, clears = 0;
  std::vector<std::string> foreign;
  // Bytes left when Feed ends inside a sequence or a multi-byte character; the next Feed appends
  // to them.
  std::string pending;  // an unfinished sequence or character

  TestTerminal() { Clear(); }

  void Clear() {
    for (auto& r : glyph) std::fill(std::begin(r), std::end(r), U' ');
    for (auto& r : attr) std::fill(std::begin(r), std::end(r), Attribute{7});
  }

  void Feed(std::string_view bytes) {
    pending.append(bytes);
    std::size_t i = 0;
    while (i < pending.size()) {
      const std::size_t used = Step(std::string_view(pending).substr(i));
      // Step returns 0 when the rest is incomplete; those bytes stay in pending.
      if (used == 0) break;  // needs more bytes
      i += used;
    }
    pending.erase(0, i);
  }

  std::size_t Step(std::string_view s) {
    const auto b = static_cast<std::uint8_t>(s[0]);
    if (b == 0x1B) {
      if (s.size() < 2) return 0;
      // ESC followed by anything but [ is foreign; only its two bytes are consumed, so whatever
      // follows is parsed as text or controls.
      if (s[1] != '[') {
        foreign.emplace_back(s.substr(0, 2));
        return 2;
      }
      std::size_t end = 2;
      while (end < s.size() && (s[end] < 0x40 || s[end] > 0x7E)) ++end;
      if (end == s.size()) return 0;
      Csi(std::string(s.substr(2, end - 2)), s[end]);
      return end + 1;
    }
    if (b == '\n') {
      // A line feed on the region's last row scrolls only the region; the freed bottom row is
      // filled with '?', so Shows fails unless the console redraws it.
      if (row == bottom) {
        for (int r = top; r < bottom; ++r) {
          std::copy(std::begin(glyph[r]), std::end(glyph[r]), glyph[r - 1]);
          std::copy(std::begin(attr[r]), std::end(attr[r]), attr[r - 1]);
        }
        std::fill(std::begin(glyph[bottom - 1]), std::end(glyph[bottom - 1]),
                  U'?');  // whatever a terminal fills in: must be redrawn
      } else if (row < kScreenRows) {
        ++row;
      }
      return 1;
    }
    if (b == '\a') {
      ++bells;
      return 1;
    }
    // Carriage return lands here too, so a console that sent CR instead of positioning with CSI H
    // would fail the foreign check.
    if (b < 0x20 || b == 0x7F) {
      foreign.push_back(std::string(1, static_cast<char>(b)));
      return 1;
    }
    // UTF-8 text.
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (s.size() < len) return 0;
    // The lead byte keeps its low bits: the mask is 0x1F for two bytes, 0x0F for three and 0x07
    // for four; each further byte adds six bits.
    char32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[k] & 0x3F);
    glyph[row - 1][col - 1] = cp;
    attr[row - 1][col - 1] = pen;
    // Step never wraps, whatever autowrap says; the console turns autowrap off, so a glyph in
    // column 80 leaves the cursor there.
    if (col < kScreenColumns) ++col;
    return len;
  }

  void Csi(const std::string& params, char final) {
    std::vector<int> p;
    int value = 0;
    // Fields split on ';' and non-digits such as '?' are skipped; an empty field reads 0, which
    // at() turns into the default 1, so "[;5H" lands at row 1, column 5.
    for (char c : params) {
      if (c == ';') {
        p.push_back(value);
        value = 0;
      } else if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
      }
    }
    p.push_back(value);
    auto at = [&](std::size_t i) {
      return i < p.size() && p[i] > 0 ? p[i] : 1;
    };
    // Reorders ANSI colour numbers into the PC attribute's colour order.
    static const int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Only the cursor-visibility and autowrap private modes are understood; any other private mode
    // is foreign.
    if (params == "?25" && (final == 'h' || final == 'l')) {
      cursor_visible = final == 'h';
    } else if (params == "?7" && (final == 'h' || final == 'l')) {
      autowrap = final == 'h';
    } else if (final == 'H' && params.find('?') == std::string::npos) {
      row = std::min(at(0), kScreenRows);
      col = std::min(at(1), kScreenColumns);
    } else if (final == 'r') {
      // Setting the region homes the cursor, so the console has to position again afterwards.
      top = params.empty() ? 1 : at(0);
      bottom = params.empty() ? kScreenRows : at(1);
      row = col = 1;
    } else if (final == 'J' && params == "2") {
      Clear();
      ++clears;
    } else if (final == 'm') {
      for (int v : p) {
        if (v == 0) {
          pen = 0x07;
        } else if (v == 5) {
          pen |= 0x80;
        } else if (v >= 30 && v <= 37) {
          pen = (pen & 0xF0) | kAnsiToPc[v - 30];
        } else if (v >= 90 && v <= 97) {
          pen = (pen & 0xF0) | 0x08 | kAnsiToPc[v - 90];
        } else if (v >= 40 && v <= 47) {
          pen = (pen & 0x8F) | (kAnsiToPc[v - 40] << 4);
        } else {
          foreign.push_back("SGR " + std::to_string(v));
        }
      }
    } else {
      foreign.push_back("CSI " + params + final);
    }
  }

  // Whether the terminal shows exactly what the console's model holds.
  ::testing::AssertionResult Shows(const Console& console) const {
    // Every row, status rows included, plus the cursor; the first mismatch is reported with both
    // sides' values.
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenColumns; ++c) {
        const Cell cell = console.CellAt(r, c);
        if (glyph[r - 1][c - 1] != Cp437ToUnicode(cell.ch) ||
            attr[r - 1][c - 1] != cell.attr) {
          return ::testing::AssertionFailure()
                 << "cell " << r << "," << c << " shows U+" << std::hex
                 << unsigned(glyph[r - 1][c - 1]) << "/"
                 << int(attr[r - 1][c - 1]) << ", model has " << int(cell.ch)
                 << "/" << int(cell.attr);
        }
      }
    }
    if (row != console.CursorRow() || col != console.CursorColumn()) {
      return ::testing::AssertionFailure()
             << "cursor at " << row << "," << col << ", model at "
             << console.CursorRow() << "," << console.CursorColumn();
    }
    return ::testing::AssertionSuccess();
  }
};

// Drains what is already readable without waiting; once the pair is empty, MSG_DONTWAIT makes recv
// fail instead of block.
std::string Available(int fd) {
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// The console on one end of a socket pair: whatever it sends is readable on
// the other end as soon as the call returns.
TEST(LocalConsole, TerminalShowsExactlyWhatTheModelHolds) {
  // A socket is no terminal, so no modes are set and every write is readable at once on the other
  // end.
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  FakeClock clock;
  auto console = std::make_unique<LocalConsole>(sv[0], clock);
  TestTerminal term;
  auto step = [&](const char* what, const std::function<void()>& action) {
    action();
    term.Feed(Available(sv[1]));
    EXPECT_TRUE(term.Shows(*console)) << what;
  };

  // The take-over alone clears once, turns autowrap off and ends the scroll region at the work
  // area, so scrolling leaves the rows below it, where the status lines are drawn, in place.
  step("take-over", [] {});
  EXPECT_FALSE(term.autowrap);  // a glyph in column 80 must not wrap
  EXPECT_EQ(term.clears, 1);
  EXPECT_EQ(term.top, 1);
  EXPECT_EQ(term.bottom, kWorkAreaRows);
  step("status line", [&] {
    console->PutGlyphs(24, 1, "\x18\x19\x1a\x1b Time left: 42", 0x70);
    console->PutGlyphs(25, 60, "\xb0\xb1\xb2\xdb", 0x9E);
  });
  step("colours", [&] {
    console->Write(
        "\x1b[2J\x1b[1;37;44m\xc9\xcd\xbb\x1b[0m plain \x1b[5;31mblink");
  });
  step("scroll a little", [&] {
    console->Write("\x1b[20;1H");
    for (int i = 0; i < 7; ++i)
      console->Write("line " + std::to_string(i) + "\r\n");
  });
  // Forty line feeds in one write scroll the region further than its height; whatever rows the
  // terminal fills in must still be redrawn to match the model.
  step("scroll a lot in one call", [&] {
    std::string many;
    for (int i = 0; i < 40; ++i)
      many += "\x1b[3" + std::to_string(i % 8) + "mrow\r\n";
    console->Write(many);
  });
  step("erase and wrap", [&] {
    // Text from column 75 runs past column 80; the terminal never wraps by itself, yet must end up
    // showing what the model holds.
    console->Write(
        "\x1b[10;75H\x1b[46mwrapping text\x1b[5;5H\x1b[1K\x1b[12;1H\x1b[J");
  });
  step("cursor parked on the status line",
       [&] { console->MoveCursor(24, 30); });
  step("hidden cursor and a bell", [&] {
    console->ShowCursor(false);
    console->Bell();
  });
  EXPECT_FALSE(term.cursor_visible);
  EXPECT_EQ(term.bells, 1);

  // While hidden, the model keeps changing but nothing is written; SetVisible(true) then repaints
  // it all.
  console->SetVisible(false);
  console->Write("\x1b[1;1Hunseen\r\n\r\n");
  console->PutGlyphs(25, 1, "unseen", 0x07);
  EXPECT_EQ(Available(sv[1]), "");
  step("shown again", [&] { console->SetVisible(true); });

  // Suspending gives the terminal back with cursor shown, autowrap on and the full-height region,
  // and writes meanwhile reach only the model.
  step("suspended", [&] { console->Suspend(); });
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_TRUE(term.autowrap);
  EXPECT_EQ(term.bottom, kScreenRows);
  console->Write("while the shell runs");
  EXPECT_EQ(Available(sv[1]), "");
  // A shell drawing over the screen while suspended; Resume must take the terminal again and
  // redraw it all.
  term.Feed("shell output\n\n");
  step("resumed", [&] { console->Resume(); });
  EXPECT_FALSE(term.autowrap);

  // Destroying the console gives the terminal back and closes its descriptor; its last output is
  // read before the checks.
  console.reset();
  term.Feed(Available(sv[1]));
  EXPECT_TRUE(term.autowrap);
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_EQ(term.bottom, kScreenRows);
  EXPECT_EQ(term.foreign, std::vector<std::string>{});
  EXPECT_EQ(recv(sv[1], nullptr, 0, MSG_DONTWAIT), 0);  // descriptor closed
  close(sv[1]);
}

// Without a terminal the model still follows writes and bells: the "\a" in the write and Bell()
// make the count 2, while keys stay empty and descriptors and deadline read -1.
TEST(LocalConsole, HeadlessKeepsTheModelOnly) {
  FakeClock clock;
  LocalConsole console(-1, clock);
  console.Write("\x1b[2;3Hhi\a");
  console.PutGlyphs(25, 1, "\x1a", 0x07);
  console.Bell();
  EXPECT_EQ(RowText(console, 2).substr(0, 5), "  hi ");
  EXPECT_EQ(RowText(console, 25).substr(0, 1), "\x1a");
  EXPECT_EQ(RowText(console, 26), "");
  EXPECT_EQ(console.BellCount(), 2u);
  EXPECT_EQ(console.ReadKey(), "");
  EXPECT_EQ(console.KeyFd(), -1);
  EXPECT_EQ(console.KeyDeadlineMillis(), -1);
  EXPECT_EQ(console.TerminalFd(), -1);
  console.Suspend();
  console.Resume();
}

class LocalConsolePty : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    // Non-blocking, so a read in ReadUntil returns at once when nothing is left.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  // Reads what the console sent until `done` holds, with a generous limit.
  bool ReadUntil(const std::function<bool()>& done) {
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        const std::string_view got(buffer, static_cast<std::size_t>(n));
        sent_.append(got);
        term_.Feed(got);
      }
    }
    return true;
  }

  // Collects up to count keys within ten seconds; after an empty ReadKey it waits up to 100 ms on
  // KeyFd, and stops once the keyboard is gone.
  std::vector<std::string> ReadKeys(LocalConsole& console, std::size_t count) {
    std::vector<std::string> keys;
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (keys.size() < count && std::chrono::steady_clock::now() < limit) {
      std::string key = console.ReadKey();
      if (!key.empty()) {
        keys.push_back(key);
        continue;
      }
      pollfd p{console.KeyFd(), POLLIN, 0};
      if (p.fd < 0) break;
      poll(&p, 1, 100);
    }
    return keys;
  }

  // Waits until everything the console sent so far has arrived, by drawing a
  // marker last and reading until it shows up.
  bool Sync(LocalConsole& console) {
    // A running count makes each marker new, so finding it in sent_ proves that everything drawn
    // before it has arrived.
    const std::string marker = "\x01sync" + std::to_string(++syncs_);
    console.PutGlyphs(kScreenRows, 60, marker, 0x07);
    const std::string shown = Cp437ToUtf8(marker);
    return ReadUntil([&] { return sent_.find(shown) != std::string::npos; });
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  // Fails unless input shows up on KeyFd within ten seconds, so the next ReadKey has bytes to
  // read.
  void WaitForInput(const LocalConsole& console) {
    pollfd p{console.KeyFd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
  }

  int master_ = -1, slave_ = -1;
  int syncs_ = 0;
  std::string sent_;
  TestTerminal term_;
  FakeClock clock_;
};

::testing::AssertionResult SameModes(const termios& a, const termios& b) {
  // Compares the flags, the control characters and both speeds; the rest of termios is ignored.
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag ||
      a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag ||
      std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) != 0 ||
      cfgetispeed(&a) != cfgetispeed(&b) ||
      cfgetospeed(&a) != cfgetospeed(&b)) {
    return ::testing::AssertionFailure() << "terminal modes differ";
  }
  return ::testing::AssertionSuccess();
}

void ExpectRaw(int fd) {
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

TEST_F(LocalConsolePty, RawModeIsAppliedAndTheModesRestoredExactly) {
  termios before{};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  // Something a sysop might have set, to see it come back unchanged.
  before.c_cc[VERASE] = 0x08;
  before.c_iflag |= IXOFF;
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &before), 0);
  // Read back so before holds what the pty actually kept.
  ASSERT_EQ(tcgetattr(slave_, &before), 0);

  // The console closes its descriptor when done, so it gets a duplicate and slave_ stays open for
  // the checks.
  auto console = std::make_unique<LocalConsole>(dup(slave_), clock_);
  ExpectRaw(slave_);
  ASSERT_TRUE(Sync(*console));

  // Suspended, the terminal has the saved modes again and KeyFd is -1, so no keys are read while a
  // shell runs.
  console->Suspend();
  termios during{};
  ASSERT_EQ(tcgetattr(slave_, &during), 0);
  EXPECT_TRUE(SameModes(during, before));
  EXPECT_EQ(console->KeyFd(), -1);

  console->Resume();
  ExpectRaw(slave_);
  console.reset();
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_TRUE(SameModes(after, before));
}

TEST_F(LocalConsolePty, CallerTextReachesTheTerminalAsUtf8AndNeverAsControls) {
  LocalConsole console(dup(slave_), clock_);
  ASSERT_TRUE(Sync(console));
  // Only what the caller's text produces is checked from here on, not the take-over.
  sent_.clear();

  // Sequences a caller could send: title and clipboard strings, terminal queries, device control,
  // alternate screen and mouse modes, a full clear, and a last line cut off mid-sequence.
  const std::string hostile[] = {
      "\xc9\xcd\xbb caf\x82 \x18\x19\x1a\r\n",
      "Hi \x1b]0;pwned\a there\r\n",
      "\x1b]52;c;cHduZWQ=\x1b\\clipboard\r\n",
      "query \x1b[6n \x1b[c \x1b[21t\r\n",
      "\x1bP+q544e\x1b\\dcs \x1b[?1049h\x1b[?1000h\x1b[4i\r\n",
      "\x1b[2Jcleared by the model, not by the terminal\r\n",
      "broken \x1b[12;\x1b]0;x",
  };
  for (const std::string& text : hostile) console.Write(text);
  ASSERT_TRUE(Sync(console));
  EXPECT_TRUE(term_.Shows(console));

  // The model may act on these, but only its own rendering reaches the terminal: nothing foreign,
  // one clear, and none of the raw sequences in what was sent.
  EXPECT_EQ(term_.foreign, std::vector<std::string>{});
  EXPECT_EQ(term_.clears, 1);  // only the take-over cleared the terminal
  for (const char* never : {"\x1b]", "\x1bP", "pwned", "\x1b[6n", "\x1b[c",
                            "\x1b[?1049h", "\x1b[2J"}) {
    EXPECT_EQ(sent_.find(never), std::string::npos)
        << testing::PrintToString(never);
  }
  // The first line's CP437 bytes arrive as UTF-8 characters.
  EXPECT_NE(sent_.find("╔═╗ café ↑↓→"), std::string::npos);
  EXPECT_NE(RowText(console, 1).find("cleared by the model"),
            std::string::npos);
}

TEST_F(LocalConsolePty, KeysFromTheTerminalBecomePcKeys) {
  LocalConsole console(dup(slave_), clock_);
  EXPECT_EQ(console.KeyFd(), console.TerminalFd());

  // Arrow, letter, DEL, two function keys in different forms, then Enter; a key without a
  // character comes out as NUL and a code, and DEL becomes backspace.
  Type("\x1b[Aq\x7f\x1bOS\x1b[15~\r");
  using Keys = std::vector<std::string>;
  EXPECT_EQ(ReadKeys(console, 6),
            (Keys{std::string("\0H", 2), "q", "\b", std::string("\0>", 2),
                  std::string("\0?", 2), "\r"}));

  // A sequence in two pieces.
  Type("\x1b[1");
  // With only part of a sequence typed, ReadKey gives nothing and a deadline is pending; the rest
  // arriving 20 ms later completes one key.
  WaitForInput(console);
  EXPECT_EQ(console.ReadKey(), "");
  EXPECT_EQ(console.KeyDeadlineMillis(), 50);
  clock_.Advance(milliseconds(20));
  Type("9~");
  EXPECT_EQ(ReadKeys(console, 1), Keys{std::string("\0B", 2)});

  // Esc on its own is decided when the wait runs out.
  Type("\x1b");
  WaitForInput(console);
  EXPECT_EQ(console.ReadKey(), "");
  EXPECT_EQ(console.KeyDeadlineMillis(), 50);
  clock_.Advance(milliseconds(50));
  EXPECT_EQ(console.KeyDeadlineMillis(), 0);
  EXPECT_EQ(console.ReadKey(), "\x1b");
  EXPECT_EQ(console.KeyDeadlineMillis(), -1);
}

TEST_F(LocalConsolePty, ClosedKeyboardGivesNoKeys) {
  LocalConsole console(dup(slave_), clock_);
  Type("a");
  EXPECT_EQ(ReadKeys(console, 1), std::vector<std::string>{"a"});
  // With the master closed, reads on the slave fail or return nothing; the console must take that
  // as the keyboard gone, drop KeyFd to -1 and keep giving empty keys.
  close(master_);
  master_ = -1;
  const auto limit =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (console.KeyFd() >= 0 && std::chrono::steady_clock::now() < limit) {
    EXPECT_EQ(console.ReadKey(), "");
  }
  EXPECT_EQ(console.KeyFd(), -1);
  EXPECT_EQ(console.ReadKey(), "");
  // The model still takes writes after the keyboard is gone.
  console.Write("the screen model carries on\r\n");
  EXPECT_EQ(RowText(console, 1).substr(0, 10), "the screen");
}

}  // namespace
}  // namespace telvo
