#pragma once
// One call, one object: the caller record, the output state and the framework's
// own fields live in a Door that every framework procedure reaches by
// reference. The machine itself (line, console, clock, programs, environment)
// comes in through DoorPlatform, so a test can run a whole call against fakes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dropfiles/caller_info.h"
#include "framework/call_activity.h"
#include "framework/caller_key_decoder.h"
#include "framework/configuration_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/line.h"
#include "platform/programs.h"
#include "screen/display.h"

namespace telvo {

using Environment = std::function<std::string(const std::string& name)>;
// Makes the line for serial port 1 to 4; null for a port that opens nothing.
using LineMaker = std::function<std::unique_ptr<Line>(int port)>;

struct DoorPlatform {
  Console& console;
  Clock& clock;
  Programs& programs;
  LineMaker make_line;
  Environment getenv;
};

class Door {
 public:
  explicit Door(DoorPlatform platform)
      : platform(std::move(platform)),
        display(caller, this->platform.console, this->platform.clock) {}
  ~Door() { ReleaseLine(); }

  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  Console& console() { return platform.console; }
  Clock& clock() { return platform.clock; }
  CallClock& call_clock() { return display.call_clock; }
  // The caller's line lives with the output it carries.
  CallerLine& line() { return display.line; }

  // Takes the line the call will use (opened by OpenLine). Everything the door
  // sends and reads passes the caller's character set; until one is chosen,
  // bytes go through as they are.
  void InstallLine(std::unique_ptr<Line> line);
  // Opens the caller's line for a remote call (kept open until ReleaseLine).
  void OpenLine();
  // Gives the line back to the board as it was found, on every ending.
  void ReleaseLine();
  // From now on the caller is sent, and read, in this character set.
  void UseCharacterSet(CharacterSet set);

  DoorPlatform platform;
  CallerInfo caller;
  Display display;

  // The command line as the door sees it: one upper-cased text.
  std::string arguments;
  // The configuration file stays "open" after start-up: the main program reads
  // its own values from where the framework stopped.
  ConfigurationFile configuration;

  std::string BbsName, SysopFirstName, SysopLastName, SysopName;
  std::int32_t LastKeyTime = 0;
  std::int16_t KeyboardTimeout = 0;
  std::int16_t ArrowKeyMode = 0;
  std::int16_t SuppressNewline = 0;
  std::int16_t InChat = 0;
  // For the sysop's listing of the nodes.
  CallActivity Activity = CallActivity::kStarting;
  // The caller's keys, decoded across the passes of every GetInput: the two
  // bytes of a cursor key may be read in different passes, or calls.
  CallerKeyDecoder caller_keys;

  // A run-time error that was dealt with while the call went on; the call's
  // end logs it.
  std::int16_t PendingError = 0;
  std::int16_t PendingErrorLocation = 0;

  // The board's SIGTERM or SIGHUP: the call ends as on a lost carrier. The
  // descriptor becomes readable when a stop is requested, so waits wake for it.
  std::function<bool()> stop_requested = [] { return false; };
  int stop_fd = -1;
};

}  // namespace telvo
