/*
 * Checks how a line is chosen: MakeLine for each port and environment, the refusal of malformed
 * values, MakeHandedDownLine with open, closed and console-shared descriptors, and the descriptors
 * offered for the console check. Lines are told apart by dynamic_cast to SerialLine, FdLine and
 * TelnetLine and by their device or descriptors; none is opened.
 */
#include "platform/line_ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>

#include "errors/run_time_error.h"
#include "platform/fd_line.h"
#include "platform/serial_line.h"
#include "platform/telnet_line.h"

namespace telvo {
namespace {

using Environment = std::map<std::string, std::string>;

// Stands in for getenv: a name missing from the map reads as the empty string, which MakeLine
// treats as unset.
std::function<std::string(const std::string&)> From(const Environment& env) {
  return [env](const std::string& name) {
    auto found = env.find(name);
    return found == env.end() ? std::string() : found->second;
  };
}

TEST(LinePorts, ChoosesTheLineForEachPort) {
  struct Case {
    int port;
    Environment env;
    std::string device;     // a SerialLine on this device, or
    int read_fd, write_fd;  // an FdLine on these (-1: no line at all)
  };
  // Port 2 with only TELVO_COM1 set falls back to /dev/ttyS1, and an empty value counts as unset;
  // ports 0, 5 and -1 give no line even with a variable set.
  const Case cases[] = {
      {1, {}, "/dev/ttyS0", 0, 0},
      {4, {}, "/dev/ttyS3", 0, 0},
      {2, {{"TELVO_COM2", "/dev/ttyUSB0"}}, "/dev/ttyUSB0", 0, 0},
      {2, {{"TELVO_COM1", "stdio"}}, "/dev/ttyS1", 0, 0},
      {1, {{"TELVO_COM1", ""}}, "/dev/ttyS0", 0, 0},
      {1, {{"TELVO_COM1", "stdio"}}, "", 0, 1},
      {3, {{"TELVO_COM3", "fd:7"}}, "", 7, 7},
      {4, {{"TELVO_COM4", "fd:0"}}, "", 0, 0},
      {2, {{"TELVO_COM2", "telnet:5"}}, "", 5, 5},
      {0, {{"TELVO_COM0", "stdio"}}, "", -1, -1},
      {5, {}, "", -1, -1},
      {-1, {}, "", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    std::unique_ptr<Line> line = MakeLine(c.port, From(c.env));
    if (!c.device.empty()) {
      auto* serial = dynamic_cast<SerialLine*>(line.get());
      ASSERT_NE(serial, nullptr);
      EXPECT_EQ(serial->device(), c.device);
    } else if (c.read_fd >= 0) {
      auto* fds = dynamic_cast<FdLine*>(line.get());
      ASSERT_NE(fds, nullptr);
      EXPECT_EQ(fds->read_fd(), c.read_fd);
      EXPECT_EQ(fds->write_fd(), c.write_fd);
      // Reached only for cases with exactly one variable, so begin() is that one; a TelnetLine
      // passes the FdLine cast too, with the socket as both descriptors.
      const bool telnet = c.env.begin()->second.starts_with("telnet:");
      EXPECT_EQ(dynamic_cast<TelnetLine*>(line.get()) != nullptr, telnet);
    } else {
      EXPECT_EQ(line, nullptr);
    }
  }
}

TEST(LinePorts, MalformedValueIsABadFileNameNamingVariableAndValue) {
  // Each value breaks a different rule: no digits, a sign, trailing text, a number beyond int, a
  // space, a relative path, wrong case, or no colon.
  for (const char* value :
       {"fd:x", "fd:", "fd:-1", "fd:3x", "fd:99999999999", "fd: 3", "ttyS0",
        "STDIO", "telnet:", "telnet:-2", "telnet", "TELNET:3"}) {
    SCOPED_TRACE(value);
    try {
      MakeLine(2, From({{"TELVO_COM2", value}}));
      ADD_FAILURE() << "accepted";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), kErrBadFileName);
      EXPECT_NE(error.detail().find(std::string("TELVO_COM2=") + value),
                std::string::npos)
          << error.detail();
    }
  }
}

TEST(LinePorts, HandedDownDescriptorIsTheLineOrStdioWhenNotOpen) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // dup hands out a free descriptor number; closing it at once leaves a number known not to be
  // open.
  int closed = dup(pair[1]);
  ASSERT_GE(closed, 0);
  close(closed);
  struct Case {
    bool telnet;
    int fd;
    int read_fd, write_fd;
    bool is_telnet;
  } cases[] = {
      {true, pair[0], pair[0], pair[0], true},
      {false, pair[0], pair[0], pair[0], false},
      {true, -1, 0, 1, false},
      {true, closed, 0, 1, false},
  };
  // A -1 or closed descriptor gives FdLine(0, 1) even when telnet is asked for.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fd) + (c.telnet ? " telnet" : " serial"));
    std::unique_ptr<Line> line = MakeHandedDownLine(c.telnet, c.fd, -1);
    auto* fds = dynamic_cast<FdLine*>(line.get());
    ASSERT_NE(fds, nullptr);
    EXPECT_EQ(fds->read_fd(), c.read_fd);
    EXPECT_EQ(fds->write_fd(), c.write_fd);
    EXPECT_EQ(dynamic_cast<TelnetLine*>(line.get()) != nullptr, c.is_telnet);
  }
  close(pair[0]);
  close(pair[1]);
}

TEST(LinePorts, HandedDownLineOnTheConsolesTerminalIsRefused) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // Two opens of the same pty slave play the caller's line and the console; they share a device
  // number, so SameTerminal matches them.
  int caller = open(ptsname(master), O_RDWR | O_NOCTTY);
  int console = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(caller, 0);
  ASSERT_GE(console, 0);
  try {
    MakeHandedDownLine(false, caller, console);
    ADD_FAILURE() << "accepted";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), kErrBadFileName);
    EXPECT_NE(error.detail().find("TELVO_CONSOLE"), std::string::npos);
  }
  // Another terminal for the console is no conflict.
  EXPECT_NE(MakeHandedDownLine(false, caller, master), nullptr);
  for (int fd : {caller, console, master}) close(fd);
}

TEST(LinePorts, TelnetDescriptorIsAPossibleLine) {
  // Only telnet:6 is listed: O_PATH fails on the paths that do not exist, and "none" is no
  // accepted form.
  const std::vector<int> fds =
      PossibleLineDescriptors(From({{"TELVO_COM1", "telnet:6"},
                                    {"TELVO_COM2", "/nonexistent/tty"},
                                    {"TELVO_COM3", "none"},
                                    {"TELVO_COM4", "/nonexistent/tty"}}));
  EXPECT_EQ(fds, std::vector<int>{6});
}

}  // namespace
}  // namespace telvo
