// How much processor time a door costs while a caller sits at the menu: a
// board runs many nodes on one machine, so an idle door must cost next to
// nothing. Starts the built door on an inherited socket, brings it to the
// menu, lets it wait, and reads its user and system time from /proc.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "door_process.h"
#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace {

using telvo::e2e::DoorOptions;
using telvo::e2e::DoorProcess;

// Processor time of a process in milliseconds: the scheduler's own count in
// nanoseconds (/proc/PID/schedstat), far finer than the 10 ms ticks of
// /proc/PID/stat.
double ProcessorMillis(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  schedstat >> nanoseconds;
  return nanoseconds / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  telvo::testing::TempDir node;
  for (const char* name : {"TELVOWLC.ANS", "TELVOWLC.ASC", "INSTRUCT.TXT"}) {
    std::filesystem::copy_file(std::string(TELVO_DEMO_DIR) + "/" + name, node / name);
  }
  std::vector<std::string> door_sys = telvo::testing::SampleDoorSys();
  door_sys[0] = "COM2:";
  node.Write("DOOR.SYS", telvo::testing::JoinCrLf(door_sys));
  node.Write("TELVO.CFG", telvo::testing::CrLfLines(
                              {"DOOR.SYS", "Bench Board", "Bob", "Sysop", "TXT", "1", "2", "3"}));

  DoorProcess door(node.path(), DoorOptions{.arguments = {"TELVO.CFG"}, .environment = {}});
  for (const char* step : {"Online Faxing Provided By:", "IMPORTANT NOTICE"}) {
    if (!door.CallerSees(step)) return 1;
    door.CallerTypes("\r");
  }
  if (!door.CallerSees("Your Choice?")) return 1;

  const double before = ProcessorMillis(door.pid());
  door.PumpUntil([] { return false; }, seconds * 1000);
  const double after = ProcessorMillis(door.pid());

  std::printf("%-44s %10.1f ms (goal: under 10 ms)\n",
              ("processor time of a door idle at the menu, " + std::to_string(seconds) + " s").c_str(),
              after - before);
  door.CallerTypes("Q");
  door.WaitForExit();
  return 0;
}
