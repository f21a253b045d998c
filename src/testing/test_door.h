#pragma once
// A whole call's surroundings for in-process tests: a fake clock, a headless
// local console whose screen can be read back, a program runner that only
// records, and lines that record what the caller was sent.

#include <memory>
#include <string>
#include <vector>

#include "framework/door.h"
#include "platform/fake_clock.h"
#include "platform/local_console.h"
#include "platform/recording_line.h"
#include "testing/recording_caller_line.h"

namespace telvo::testing {

class RecordingPrograms final : public Programs {
 public:
  int Run(const std::vector<std::string>& argv, const ProgramIo&,
          const ProgramWatch&) override {
    runs.push_back(argv);
    return status;
  }
  int RunShell(int terminal_fd, const ProgramWatch&) override {
    shells.push_back(terminal_fd);
    return status;
  }
  std::vector<std::vector<std::string>> runs;
  std::vector<int> shells;
  // What every run returns: 0, or kProgramAbandoned for a call that ended
  // under the program.
  int status = 0;
};

// What differs between the calls tests build; the rest is the same fakes.
struct TestDoorOptions {
  LocalTime start = {2026, 12, 12, 10, 0, 0};
  // The console's terminal (the far end of a socket that stands for the
  // sysop's screen and keyboard), or -1 for a headless console.
  int console_fd = -1;
  // The programs the call runs; null for a RecordingPrograms.
  Programs* programs = nullptr;
};

struct TestDoor {
  explicit TestDoor(LocalTime start = {2026, 12, 12, 10, 0, 0})
      : TestDoor(TestDoorOptions{.start = start}) {}
  explicit TestDoor(const TestDoorOptions& options)
      : clock(options.start),
        console(options.console_fd, clock),
        door(DoorPlatform{
            .console = console,
            .clock = clock,
            .programs = options.programs ? *options.programs : programs,
            .make_line = [this](int port) -> std::unique_ptr<Line> {
              opened_ports.push_back(port);
              auto line = std::make_unique<RecordingLine>();
              last_line = line.get();
              return line;
            },
            .getenv = [this](const std::string& name) { return Env(name); },
        }) {}

  // A remote call's line as the test finds it: a recording line, open
  // already, without the opening that start-up does.
  RecordingLine& InstallLine() {
    last_line = &InstallRecordingLine(door.line());
    return *last_line;
  }

  // Makes the call remote on a recording line, as start-up would.
  RecordingLine& GoRemote() {
    door.caller.LocalMode = 0;
    door.OpenLine();
    return *last_line;
  }

  // The usual caller of these tests: remote, ANSI in colour, an hour left,
  // the local display on, the door started at 10:00 with the 240-second
  // keyboard limit.
  RecordingLine& GoRemoteAnsi() {
    CallerInfo& caller = door.caller;
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
    caller.LocalDisplay = -1;
    caller.MinutesLeft = 60;
    door.display.DoorStartMinute = 10 * 60;
    door.KeyboardTimeout = 240;
    return GoRemote();
  }

  std::string Env(const std::string& name) const {
    for (const auto& [key, value] : environment) {
      if (key == name) return value;
    }
    return "";
  }

  std::string Row(int row) const { return RowText(console, row); }

  FakeClock clock;
  LocalConsole console;
  RecordingPrograms programs;
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<int> opened_ports;
  RecordingLine* last_line = nullptr;
  Door door;
};

}  // namespace telvo::testing
