#include "platform/line_ports.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lowlevel/run_time_error.h"
#include "platform/fd_line.h"
#include "platform/serial_line.h"

namespace telvo {
namespace {

using Environment = std::map<std::string, std::string>;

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
  const Case cases[] = {
      {1, {}, "/dev/ttyS0", 0, 0},
      {4, {}, "/dev/ttyS3", 0, 0},
      {2, {{"TELVO_COM2", "/dev/ttyUSB0"}}, "/dev/ttyUSB0", 0, 0},
      {2, {{"TELVO_COM1", "stdio"}}, "/dev/ttyS1", 0, 0},
      {1, {{"TELVO_COM1", ""}}, "/dev/ttyS0", 0, 0},
      {1, {{"TELVO_COM1", "stdio"}}, "", 0, 1},
      {3, {{"TELVO_COM3", "fd:7"}}, "", 7, 7},
      {4, {{"TELVO_COM4", "fd:0"}}, "", 0, 0},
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
    } else {
      EXPECT_EQ(line, nullptr);
    }
  }
}

TEST(LinePorts, MalformedValueIsABadFileNameNamingVariableAndValue) {
  for (const char* value : {"fd:x", "fd:", "fd:-1", "fd:3x", "fd:99999999999",
                            "fd: 3", "ttyS0", "STDIO"}) {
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

}  // namespace
}  // namespace telvo
