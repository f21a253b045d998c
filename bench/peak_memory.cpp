// The most memory a call ever holds: the largest resident set of the door
// process from start to exit, read from the kernel once it has ended. One
// call as the demo node gives it (welcome screen, notice, the instructions
// page by page, colour off and on, back to the board), and one whose welcome
// screen is a 1 MiB ANSI file, which the door holds whole to send it in one
// piece. Both with the sysop's console on a terminal, as on a local node.

#include <cstdio>
#include <string>

#include "bench_support.h"
#include "door_process.h"

namespace {

using telvo::e2e::DoorOptions;
using telvo::e2e::DoorProcess;
namespace bench = telvo::bench;

constexpr std::size_t kScreenBytes = 1024 * 1024;

// Pumps both screens until `marker` arrives at the caller after `scan`.
bool Await(DoorProcess& door, std::string_view marker, std::size_t& scan) {
  std::size_t at = std::string::npos;
  const bool seen = door.PumpUntil([&] {
    at = door.caller_bytes().find(marker, scan);
    return at != std::string::npos;
  });
  if (seen) scan = at + marker.size();
  return seen;
}

// The whole call from the probe to the return to the board; the peak in KiB,
// or -1 when the call did not go as planned.
long CallPeakKib(bench::Node& node, bool read_instructions) {
  DoorProcess door(node.path(),
                   DoorOptions{.arguments = {"TELVO.CFG"}, .environment = {}});
  std::size_t scan = 0;
  for (const char* step :
       {"Online Faxing Provided By:", "IMPORTANT NOTICE", "Your Choice? "}) {
    if (!Await(door, step, scan)) return -1;
    if (std::string_view(step) != "Your Choice? ") door.CallerTypes("\r");
  }
  if (read_instructions) {
    door.CallerTypes("3");
    // Every page prompt is answered; the pause after the last page too.
    for (;;) {
      const std::string& got = door.caller_bytes();
      std::size_t more = std::string::npos, pause = std::string::npos;
      if (!door.PumpUntil([&] {
            more = got.find("to Exit", scan);
            pause = got.find("to Continue \x1b[0m", scan);
            return more != std::string::npos || pause != std::string::npos;
          })) {
        return -1;
      }
      door.CallerTypes("\r");
      scan = std::min(more, pause) + 1;
      if (pause < more) break;
    }
    if (!Await(door, "Your Choice? ", scan)) return -1;
    door.CallerTypes("2");
    if (!Await(door, "Your Choice? ", scan)) return -1;
    door.CallerTypes("2");
    if (!Await(door, "Your Choice? ", scan)) return -1;
  }
  door.CallerTypes("Q");
  if (!door.PumpUntil([&] { return bench::HasEnded(door.pid()); })) return -1;
  const bench::Ending ending = bench::AwaitEnding(door.pid());
  door.WaitForExit();
  return ending.peak_kib;
}

std::string AnsiScreen() {
  std::string screen = "\x1b[s\x1b[2J\r\n";
  for (int line = 0; screen.size() + 100 < kScreenBytes; ++line) {
    screen += "\x1b[" + std::to_string(line % 23 + 1) + ";1H\x1b[1;3" +
              std::to_string(line % 8) + "m" +
              std::string(70, static_cast<char>(0xB1)) + "\r\n";
  }
  return screen;
}

void PrintPeak(const std::string& what, long kib) {
  char measured[32];
  std::snprintf(measured, sizeof measured, "%.1f MiB",
                static_cast<double>(kib) / 1024.0);
  bench::PrintRow({
      .figure = what,
      .measured = kib < 0 ? "call failed" : measured,
      .baseline = "",
      .comparison = "",
      .goal = "under 8 MiB",
      .met = kib >= 0 && kib < 8 * 1024,
  });
}

}  // namespace

int main() {
  bench::Node demo;
  PrintPeak("peak memory, a whole call (demo node)", CallPeakKib(demo, true));
  bench::Node big;
  big.Write("TELVOWLC.ANS", AnsiScreen());
  PrintPeak("peak memory, a call with a 1 MiB welcome screen",
            CallPeakKib(big, false));
  return 0;
}
