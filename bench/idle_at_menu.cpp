// How much processor time a door costs while a caller sits at the menu: a
// board runs many nodes on one machine, so an idle door must cost next to
// nothing. The door waits at the menu while `sleep` waits as long beside it,
// so both see the same machine; the door's time over the wait is compared with
// everything `sleep` cost, its start included.

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "demo_node.h"
#include "door_process.h"

namespace {

using telvo::e2e::DoorOptions;
using telvo::e2e::DoorProcess;
namespace bench = telvo::bench;

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  bench::Node node;
  DoorProcess door(node.path(),
                   DoorOptions{.arguments = {"TELVO.CFG"}, .environment = {}});
  if (!StartUpToMenu(door)) return 1;

  const pid_t sleeper = bench::Spawn({"sleep", std::to_string(seconds)}, 0, 1);
  const double before = bench::ProcessorMillis(door.pid());
  door.PumpUntil([] { return false; }, seconds * 1000);
  const double door_ms = bench::ProcessorMillis(door.pid()) - before;
  const bench::Ending slept = bench::AwaitEnding(sleeper);
  bench::Reap(sleeper);

  const double extra = door_ms - slept.processor_ms;
  bench::PrintRow({
      .figure = "processor time, " + std::to_string(seconds) + " s at the menu",
      .measured = bench::Millis(door_ms),
      .baseline = bench::Millis(slept.processor_ms) + " (sleep " +
                  std::to_string(seconds) + ")",
      .comparison = (extra >= 0 ? "+" : "-") + bench::Millis(std::abs(extra)),
      .goal = "within 5 ms of it",
      .met = extra <= 5.0,
  });
  door.CallerTypes("Q");
  door.WaitForExit();
  return 0;
}
