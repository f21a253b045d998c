/*
 * Exercises FdLine over a socket pair and over a pseudo-terminal, mostly with the same tests,
 * which act as the caller from the peer end. They cover byte transparency, XON/XOFF in both
 * directions, hang-up by the caller and by dropping DTR, the carrier and pause watches, and that
 * Close restores a terminal's exact mode while leaving every descriptor open.
 */
#include "platform/fd_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "errors/run_time_error.h"
#include "testing/line_io.h"

namespace telvo {
namespace {

using testing::ReadBytes;
using testing::ReceiveBytes;

// Upper bound for each poll, so that a broken line fails the test instead of hanging it.
constexpr int kLimitMs = 10000;

// The two ends of a caller's connection: the door's and the caller's.
struct Ends {
  // The door's descriptor; -1 once closed.
  int line = -1;
  // The caller's descriptor; closing it is how the tests hang up.
  int peer = -1;
  bool pty = false;

  static Ends Socket() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    return {fds[0], fds[1], false};
  }
  // The door gets the pty's terminal side, the caller holds the master.
  static Ends Pty() {
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal; grantpt and
    // unlockpt must succeed before the terminal side can be opened.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    return {terminal, master, true};
  }
  static Ends Make(bool pty) { return pty ? Pty() : Socket(); }

  void ClosePeer() {
    if (peer >= 0) close(peer);
    // Reset so that the destructor does not close the descriptor a second time.
    peer = -1;
  }
  // Ends owns both descriptors, since FdLine never closes the ones it is given.
  ~Ends() {
    if (line >= 0) close(line);
    ClosePeer();
  }
};

void WriteAll(int fd, std::string_view bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()),
            static_cast<ssize_t>(bytes.size()));
}

std::string Payload(std::size_t size) {
  std::string bytes(size, '\0');
  // Values wrap modulo 256, so the payload also contains the XON and XOFF bytes, which must pass
  // outward unchanged.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
  return bytes;
}

class FdLineOn : public ::testing::TestWithParam<bool> {};

// false runs the test on a socket pair, true on a pty, and the names become the suffixes Socket
// and Pty.
INSTANTIATE_TEST_SUITE_P(FdLine, FdLineOn, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "Pty" : "Socket";
                         });

TEST_P(FdLineOn, PassesEveryByteExactlyButTakesOutXonXoff) {
  Ends ends = Ends::Make(GetParam());
  FdLine line(ends.line, ends.line);
  line.Open();

  std::string expected;
  for (int b = 0; b < 256; ++b) {
    // 17 is XON and 19 is XOFF; the other 254 bytes must arrive unchanged.
    if (b != 17 && b != 19) expected.push_back(static_cast<char>(b));
  }
  std::string sent = expected;
  // XOFF followed at once by XON is removed from the input and leaves output unpaused, so the Send
  // below is not held.
  sent.insert(100, "\x13\x11");
  WriteAll(ends.peer, sent);
  EXPECT_EQ(ReceiveBytes(line, expected.size()), expected);
  EXPECT_FALSE(line.DataReady());

  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  line.Send(all);
  EXPECT_EQ(ReadBytes(ends.peer, all.size()), all);
}

// NoCarrier reports the hang-up without calling the watch; DataReady then calls it, once. The "ab"
// written before the hang-up is not delivered, and later calls stay quiet.
TEST_P(FdLineOn, HangUpIsPolledWithoutTheWatchAndReportedOnceByReceiveAndSend) {
  Ends ends = Ends::Make(GetParam());
  FdLine line(ends.line, ends.line);
  line.Open();
  int calls = 0;
  line.ArmCarrierWatch([&] { ++calls; });
  EXPECT_FALSE(line.NoCarrier());

  WriteAll(ends.peer, "ab");
  ends.ClosePeer();
  pollfd p{line.InputFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kLimitMs), 1);

  EXPECT_TRUE(line.NoCarrier());
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(line.DataReady());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(line.GetByte(), 0);
  line.Send("more");
  EXPECT_FALSE(line.DataReady());
  EXPECT_TRUE(line.NoCarrier());
  EXPECT_EQ(calls, 1);
}

TEST_P(FdLineOn, HangUpShowsWithoutReadingWhatAChildProgramWouldRead) {
  Ends ends = Ends::Make(GetParam());
  FdLine line(ends.line, ends.line);
  line.Open();
  WriteAll(ends.peer, "rz");
  pollfd p{ends.line, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kLimitMs), 1);
  // Nothing is consumed: the test itself then reads both bytes from the descriptor.
  EXPECT_FALSE(line.CarrierGoneWithoutReading());
  // The bytes are still in the kernel for whoever reads the line next.
  char waiting[2] = {};
  EXPECT_EQ(read(ends.line, waiting, sizeof waiting), 2);
  EXPECT_EQ(std::string(waiting, 2), "rz");

  ends.ClosePeer();
  // After the peer closes, the same check sees the hang-up.
  EXPECT_TRUE(line.CarrierGoneWithoutReading());
  EXPECT_TRUE(line.NoCarrier());
}

TEST(FdLine, XoffPausesASendUntilXon) {
  Ends ends = Ends::Socket();
  // Small socket buffers keep most of the payload inside Send when XOFF comes.
  int size = 4096;
  // Small buffers keep most of the 1 MiB payload inside Send, so XOFF can still stop it.
  setsockopt(ends.line, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  setsockopt(ends.peer, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  FdLine line(ends.line, ends.line);
  line.Open();
  const std::string payload = Payload(1 << 20);

  std::atomic<bool> finished{false};
  std::thread sender([&] {
    line.Send(payload);
    finished = true;
  });
  std::string got = ReadBytes(ends.peer, 1000);
  WriteAll(ends.peer, "\x13");
  // Drain what was already on its way until the data stops.
  char buffer[4096];
  for (;;) {
    pollfd p{ends.peer, POLLIN, 0};
    // Bytes already in flight when XOFF arrived are drained until 200 ms pass without any.
    if (poll(&p, 1, 200) <= 0) break;
    ssize_t n = read(ends.peer, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t at_stop = got.size();
  // Taken at the moment of the stop: the sender must still be inside Send.
  const bool finished_at_stop = finished;
  WriteAll(ends.peer, "\x11");
  got += ReadBytes(ends.peer, payload.size() - got.size());
  // If fewer bytes came than were sent, the shutdown frees the sender so that join cannot hang.
  if (got.size() < payload.size()) shutdown(ends.peer, SHUT_RDWR);
  sender.join();

  EXPECT_LT(at_stop, payload.size());
  EXPECT_FALSE(finished_at_stop);
  EXPECT_TRUE(got == payload);
}

// The pause watch is called on each wait of a held Send: with true on the first and with false
// after that.
TEST_P(FdLineOn, AHeldSendWaitsThroughThePauseWatchUntilXonOrAnEnding) {
  Ends ends = Ends::Make(GetParam());
  FdLine line(ends.line, ends.line);
  line.Open();
  std::vector<bool> holds;
  std::function<void()> on_wait;
  line.ArmPauseWatch([&](bool hold_begins) {
    holds.push_back(hold_begins);
    EXPECT_FALSE(line.ReopensWhenIdle());
    if (on_wait) on_wait();
  });
  pollfd p{ends.line, POLLIN, 0};

  // XON on the third wait lets the held send finish; the waits until it
  // arrives all belong to the same hold.
  WriteAll(ends.peer, "\x13");
  // The XOFF is waited for until it is readable, so the line is paused before Send starts.
  ASSERT_EQ(poll(&p, 1, kLimitMs), 1);
  on_wait = [&] {
    // XON is written on the third call, so one hold spans several waits.
    if (holds.size() == 3) WriteAll(ends.peer, "\x11");
  };
  line.Send("first");
  EXPECT_EQ(ReadBytes(ends.peer, 5), "first");
  ASSERT_GE(holds.size(), 3u);
  EXPECT_TRUE(holds[0]);
  EXPECT_EQ(std::count(holds.begin(), holds.end(), true), 1);

  // An ending drops what the pause holds back, and only that.
  holds.clear();
  WriteAll(ends.peer, "\x13");
  ASSERT_EQ(poll(&p, 1, kLimitMs), 1);
  // Dropping inside the watch ends the held Send without sending "held".
  on_wait = [&] { line.DropHeldOutput(); };
  line.Send("held");
  EXPECT_EQ(holds, (std::vector<bool>{true}));
  // Still paused, yet this Send is dropped without waiting, so the watch is not called again.
  line.Send("dropped at once");
  EXPECT_EQ(holds.size(), 1u);
  WriteAll(ends.peer, "\x11");
  ASSERT_EQ(poll(&p, 1, kLimitMs), 1);
  line.Send("last");
  // Neither dropped text reached the caller, and dropping is no hang-up.
  EXPECT_EQ(ReadBytes(ends.peer, 4), "last");
  EXPECT_FALSE(line.NoCarrier());
}

TEST(FdLine, CarrierLostInsideSendDropsTheRestAndCallsTheWatchOnce) {
  Ends ends = Ends::Socket();
  FdLine line(ends.line, ends.line);
  line.Open();
  int calls = 0;
  line.ArmCarrierWatch([&] { ++calls; });

  std::thread caller([&] {
    ReadBytes(ends.peer, 1000);
    ends.ClosePeer();
  });
  // 8 MiB cannot fit in the socket buffers, so the caller hangs up while Send is still writing.
  line.Send(Payload(8 << 20));
  caller.join();

  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(line.NoCarrier());
  line.Send("again");
  EXPECT_FALSE(line.DataReady());
  EXPECT_EQ(calls, 1);
}

bool SameMode(const termios& a, const termios& b) {
  // Flags, every control character and both speeds are compared one by one instead of the whole
  // struct.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
         cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

TEST(FdLine, TerminalIsRawWhileOpenAndExactlyAsFoundAfterClose) {
  struct Case {
    const char* name;
    bool cooked;   // the pty's own default mode, or an odd raw-ish one
    bool two_fds;  // stdin and stdout as two descriptors of one terminal
  };
  // The third case gives stdin and stdout as two descriptors of one terminal, whose mode must be
  // saved once, before it is made raw.
  for (const Case& c : {Case{"cooked", true, false}, Case{"odd", false, false},
                        Case{"cooked, stdin+stdout", true, true}}) {
    SCOPED_TRACE(c.name);
    Ends ends = Ends::Pty();
    termios found;
    ASSERT_EQ(tcgetattr(ends.line, &found), 0);
    if (!c.cooked) {
      found.c_iflag = IXANY | IGNPAR;
      found.c_oflag = OPOST | OCRNL;
      found.c_lflag = ECHOE | ECHOCTL;
      found.c_cc[VMIN] = 5;
      found.c_cc[VTIME] = 3;
      ASSERT_EQ(tcsetattr(ends.line, TCSANOW, &found), 0);
      // Read back because the driver may adjust the bits, so found holds what the terminal really
      // has.
      ASSERT_EQ(tcgetattr(ends.line, &found), 0);
    }
    int out = c.two_fds ? dup(ends.line) : ends.line;

    FdLine line(ends.line, out);
    // A second Open after Close must again find the original mode and restore it.
    for (int round = 0; round < 2; ++round) {
      line.Open();
      termios mode;
      ASSERT_EQ(tcgetattr(ends.line, &mode), 0);
      EXPECT_EQ(mode.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
      EXPECT_EQ(mode.c_iflag & (ICRNL | INLCR | IXON | ISTRIP), 0u);
      EXPECT_EQ(mode.c_oflag & OPOST, 0u);
      // VMIN 1 makes a read return as soon as one byte arrives.
      EXPECT_EQ(mode.c_cc[VMIN], 1);
      line.Close();
      ASSERT_EQ(tcgetattr(ends.line, &mode), 0);
      EXPECT_TRUE(SameMode(mode, found));
      // After Close the line has no input descriptor, but both descriptors stay open.
      EXPECT_EQ(line.InputFd(), -1);
      EXPECT_NE(fcntl(ends.line, F_GETFD), -1);
      EXPECT_NE(fcntl(out, F_GETFD), -1);
    }
    if (out != ends.line) close(out);
  }
}

TEST(FdLine, DroppingDtrShutsASocketDownAndSilencesTheLine) {
  Ends ends = Ends::Socket();
  FdLine line(ends.line, ends.line);
  line.Open();
  int calls = 0;
  line.ArmCarrierWatch([&] { ++calls; });

  // The second call must change nothing, because raising DTR cannot call the caller back.
  line.SetDtr(false);
  line.SetDtr(true);
  line.Send("ATH1\r\n");
  EXPECT_TRUE(line.NoCarrier());
  EXPECT_FALSE(line.DataReady());
  // A hang-up the line made itself does not call the carrier watch.
  EXPECT_EQ(calls, 0);
  char byte;
  // End of file with nothing before it: the text sent after the hang-up never left.
  EXPECT_EQ(read(ends.peer, &byte, 1), 0);  // end of file, and nothing before
  line.Close();
  EXPECT_NE(fcntl(ends.line, F_GETFD), -1);
}

TEST(FdLine, DroppingDtrOnATerminalStopsSendsWithoutClosingAnything) {
  Ends ends = Ends::Pty();
  FdLine line(ends.line, ends.line);
  line.Open();
  // A pty cannot be shut down, so the line only counts itself as hung up.
  line.SetDtr(false);
  line.Send("ATH1\r\n");
  EXPECT_TRUE(line.NoCarrier());
  // The descriptor still works; only the line's own sends went nowhere.
  WriteAll(ends.line, "Z");
  EXPECT_EQ(ReadBytes(ends.peer, 1), "Z");
}

TEST(FdLine, NeverOpenedIsInertAndAClosedDescriptorCannotBeOpened) {
  Ends ends = Ends::Socket();
  FdLine line(ends.line, ends.line);
  // An unopened line drops sends, reports no data and no hang-up, and leaves the descriptor
  // usable.
  line.Send("lost");
  EXPECT_FALSE(line.NoCarrier());
  EXPECT_FALSE(line.DataReady());
  EXPECT_EQ(line.GetByte(), 0);
  EXPECT_EQ(line.InputFd(), -1);
  WriteAll(ends.line, "Z");
  EXPECT_EQ(ReadBytes(ends.peer, 1), "Z");

  int spare = dup(ends.line);
  // Duplicating and then closing yields a descriptor number that is closed.
  close(spare);
  FdLine gone(spare, spare);
  try {
    gone.Open();
    ADD_FAILURE() << "opened a closed descriptor";
  } catch (const RunTimeError& error) {
    // The error names the descriptor in its detail.
    EXPECT_EQ(error.number(), kErrDeviceIo);
    EXPECT_NE(error.detail().find(std::to_string(spare)), std::string::npos);
  }
}

}  // namespace
}  // namespace telvo
