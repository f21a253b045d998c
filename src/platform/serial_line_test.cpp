/*
 * Exercises SerialLine against a pty pair. The master plays the caller's side, and a second
 * descriptor kept on the terminal side lets a test set modes before Open and read them back after
 * Close. The cases cover failing opens, raw mode and its restoration, hang-up by speed 0 on a
 * device without modem lines, a vanished master, and the XOFF hold that stops a line from counting
 * as reopenable.
 */
#include "platform/serial_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "errors/run_time_error.h"
#include "testing/line_io.h"

namespace telvo {
namespace {

using testing::ReadBytes;
using testing::ReceiveBytes;

// A pty standing in for a serial port. The test keeps its own descriptor on
// the terminal side, as a board would, so the mode it sets survives the door's
// open and close and can be read back.
struct FakePort {
  int master = -1;
  int board = -1;
  std::string path;

  FakePort() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    path = ptsname(master);
    board = open(path.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(board, 0);
  }
  ~FakePort() {
    // A test that closes the master itself sets it to -1 first.
    if (master >= 0) close(master);
    close(board);
  }
  termios Mode() const {
    termios mode{};
    EXPECT_EQ(tcgetattr(board, &mode), 0);
    return mode;
  }
};

TEST(SerialLine, OpenFailureNamesTheDeviceAndTheReason) {
  struct Case {
    std::string device;
    int error;
    std::int16_t number;
  };
  for (const Case& c :
       {Case{"/dev/telvo-no-such-port", ENOENT, kErrFileNotFound},
        Case{"/", EISDIR, kErrPathFileAccess}}) {
    SerialLine line(c.device);
    try {
      line.Open();
      ADD_FAILURE() << c.device << " opened";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.number);
      EXPECT_NE(error.detail().find(c.device), std::string::npos);
      EXPECT_NE(error.detail().find(std::strerror(c.error)), std::string::npos)
          << error.detail();
    }
    EXPECT_EQ(line.InputFd(), -1);
    EXPECT_FALSE(line.NoCarrier());
  }
}

TEST(SerialLine, TakesThePortOverRawAndGivesItBackAsFound) {
  FakePort port;
  termios found = port.Mode();
  cfsetispeed(&found, B9600);
  cfsetospeed(&found, B9600);
  found.c_cflag |= CSTOPB;
  found.c_cflag &= ~(HUPCL | CRTSCTS);
  found.c_iflag |= IXON | ICRNL;
  ASSERT_EQ(tcsetattr(port.board, TCSANOW, &found), 0);
  // Read back, so that the comparison after Close uses the mode as the pty stored it.
  found = port.Mode();

  SerialLine line(port.path);
  line.Open();
  termios mode = port.Mode();
  EXPECT_EQ(mode.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(mode.c_iflag & (ICRNL | IXON | IXOFF), 0u);
  EXPECT_EQ(mode.c_oflag & OPOST, 0u);
  EXPECT_EQ(mode.c_cflag & HUPCL, 0u);
  EXPECT_NE(mode.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(cfgetospeed(&mode), B9600);
  EXPECT_EQ(mode.c_cflag & (CSIZE | CSTOPB | PARENB),
            found.c_cflag & (CSIZE | CSTOPB | PARENB));

  // DC3 and DC1 are consumed by the line as XOFF and XON. CR, LF, Ctrl-C and 0xFF arrive
  // untranslated, and output goes out with no processing, flow-control bytes included.
  std::string in("a\r\n\x03\x13\x11\xff", 7);
  ASSERT_EQ(write(port.master, in.data(), in.size()), 7);
  EXPECT_EQ(ReceiveBytes(line, 5), std::string("a\r\n\x03\xff", 5));
  line.Send(std::string("\n\r\x11\x13\xff", 5));
  EXPECT_EQ(ReadBytes(port.master, 5), std::string("\n\r\x11\x13\xff", 5));

  line.Close();
  EXPECT_EQ(line.InputFd(), -1);
  mode = port.Mode();
  EXPECT_EQ(mode.c_iflag, found.c_iflag);
  EXPECT_EQ(mode.c_oflag, found.c_oflag);
  EXPECT_EQ(mode.c_cflag, found.c_cflag);
  EXPECT_EQ(mode.c_lflag, found.c_lflag);
  EXPECT_EQ(mode.c_cc[VMIN], found.c_cc[VMIN]);
  EXPECT_EQ(mode.c_cc[VTIME], found.c_cc[VTIME]);
}

TEST(SerialLine, CloseNeverLeavesHangUpOnCloseSet) {
  FakePort port;
  termios found = port.Mode();
  found.c_cflag |= HUPCL;
  ASSERT_EQ(tcsetattr(port.board, TCSANOW, &found), 0);
  SerialLine line(port.path);
  line.Open();
  line.Close();
  // Open cleared HUPCL, and Close restores the found mode without it, so the close never hangs up
  // the caller.
  EXPECT_EQ(port.Mode().c_cflag & HUPCL, 0u);
}

TEST(SerialLine, DroppingDtrOnAPortWithoutModemLinesUsesSpeedZeroAndHangsUp) {
  FakePort port;
  termios found = port.Mode();
  cfsetospeed(&found, B2400);
  ASSERT_EQ(tcsetattr(port.board, TCSANOW, &found), 0);
  SerialLine line(port.path);
  line.Open();

  // A pty has no modem lines, so dropping DTR sets output speed 0 and marks the line hung up.
  // Raising DTR restores 2400.
  line.SetDtr(false);
  termios mode = port.Mode();
  EXPECT_EQ(cfgetospeed(&mode), B0);
  EXPECT_TRUE(line.NoCarrier());
  line.SetDtr(true);
  mode = port.Mode();
  EXPECT_EQ(cfgetospeed(&mode), B2400);
  line.Send("ATH1\r\n");
  ASSERT_EQ(write(port.board, "Z", 1), 1);
  EXPECT_EQ(ReadBytes(port.master, 1), "Z");

  // A port reset (close, open) finds the line up again.
  line.Close();
  // Reopening clears the remembered hang-up.
  line.Open();
  EXPECT_FALSE(line.NoCarrier());
}

TEST(SerialLine, HangUpOfThePtyIsALostCarrier) {
  FakePort port;
  SerialLine line(port.path);
  line.Open();
  int calls = 0;
  line.ArmCarrierWatch([&] { ++calls; });
  // Closing the master hangs up the pty. NoCarrier and DataReady see this without calling the
  // carrier watch, which fires only once a Send meets the hang-up.
  close(port.master);
  port.master = -1;

  EXPECT_TRUE(line.NoCarrier());
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(line.DataReady());
  line.Send("x");
  EXPECT_EQ(calls, 1);
  line.Close();
}

TEST(SerialLine, IsReopenedWhenIdleExceptWhileTheCallerHoldsASend) {
  FakePort port;
  SerialLine line(port.path);
  line.Open();
  EXPECT_TRUE(line.ReopensWhenIdle());

  int waits = 0;
  bool reopens_while_held = true;
  line.ArmPauseWatch([&](bool) {
    ++waits;
    reopens_while_held = line.ReopensWhenIdle();
    ASSERT_EQ(write(port.master, "\x11", 1), 1);
    pollfd ready{line.InputFd(), POLLIN, 0};
    poll(&ready, 1, testing::kLineLimitMs);
  });
  // XOFF reaches the terminal side before Send, so Send waits and calls the pause watch, during
  // which ReopensWhenIdle is false. The watch then sends XON and waits for readable input so that
  // the Send can finish.
  ASSERT_EQ(write(port.master, "\x13", 1), 1);
  pollfd ready{port.board, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, testing::kLineLimitMs), 1);
  line.Send("after XON");
  EXPECT_EQ(ReadBytes(port.master, 9), "after XON");
  EXPECT_EQ(waits, 1);
  EXPECT_FALSE(reopens_while_held);
  EXPECT_TRUE(line.ReopensWhenIdle());
  line.Close();
}

}  // namespace
}  // namespace telvo
