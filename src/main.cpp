// telvo CONFIG_FILE [/IRQ]: one call of the door, started by the board in the
// node directory. Wires the real machine to a call and returns the exit status.

#include <csignal>
#include <cstdlib>
#include <string>

#include "framework/command_line.h"
#include "framework/describe_call.h"
#include "framework/door.h"
#include "framework/run_call.h"
#include "platform/console_ports.h"
#include "platform/line_ports.h"
#include "platform/process_programs.h"
#include "platform/stop_signals.h"
#include "platform/system_clock.h"
#include "service/main_program.h"

namespace {

std::string GetEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace telvo;
  // A write to a line that is gone must fail with EPIPE (a lost carrier),
  // not kill the door before it writes the drop file back.
  std::signal(SIGPIPE, SIG_IGN);
  StopSignals::Install();

  SystemClock clock;
  ProcessPrograms programs;
  // A console on a socket publishes the call's status; the call exists only
  // once the console does.
  Door* call = nullptr;
  std::unique_ptr<Console> console = MakeConsole(
      clock, std::getenv, PossibleLineDescriptors(GetEnvironment),
      [&call] { return call ? DescribeCall(*call) : NodeStatus{}; });
  Door door(DoorPlatform{
      .console = *console,
      .clock = clock,
      .programs = programs,
      .make_line = [](int port) { return MakeLine(port, GetEnvironment); },
      .getenv = GetEnvironment,
  });
  call = &door;
  door.arguments = ArgumentText(argc, argv);
  door.stop_requested = StopSignals::Requested;
  door.stop_fd = StopSignals::WakeFd();
  return RunCall(door, [](Door& call) { RunTelvo(call); });
}
