// A board's nodes waiting for their callers: a hundred doors at the main menu,
// each on its own socket line, and what they cost the machine while they
// wait. Their processor time over the wait is set against a hundred `sleep`s
// that run as long beside them (their starts included), and the private
// memory of each door (what it does not share with the others) is read while
// it waits.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace {

namespace bench = telvo::bench;

constexpr int kDoors = 100;

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  bench::Node node;  // every door reads the same node; none writes while idle
  std::vector<bench::LineDoor> doors;
  for (int n = 0; n < kDoors; ++n) {
    doors.push_back(bench::StartDoor(node.path()));
    if (!bench::ReachMenu(doors.back().caller_fd)) return 1;
  }

  std::vector<pid_t> sleepers;
  for (int n = 0; n < kDoors; ++n) {
    sleepers.push_back(bench::Spawn({"sleep", std::to_string(seconds)}, 0, 1));
  }
  std::vector<double> before;
  for (const bench::LineDoor& door : doors) {
    before.push_back(bench::ProcessorMillis(door.pid));
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  double doors_ms = 0;
  std::vector<double> private_kib;
  for (std::size_t n = 0; n < doors.size(); ++n) {
    doors_ms += bench::ProcessorMillis(doors[n].pid) - before[n];
    private_kib.push_back(static_cast<double>(bench::PrivateKib(doors[n].pid)));
  }
  double slept_ms = 0;
  for (const pid_t sleeper : sleepers) {
    slept_ms += bench::AwaitEnding(sleeper).processor_ms;
    bench::Reap(sleeper);
  }
  for (bench::LineDoor& door : doors) bench::StopDoor(door);

  const double extra = doors_ms - slept_ms;
  bench::PrintRow({
      .figure = std::to_string(kDoors) + " doors, processor time, " +
                std::to_string(seconds) + " s at the menu",
      .measured = bench::Millis(doors_ms),
      .baseline =
          bench::Millis(slept_ms) + " (" + std::to_string(kDoors) + " sleep)",
      .comparison = (extra >= 0 ? "+" : "-") + bench::Millis(std::abs(extra)),
      .goal = "within 100 ms of it",
      .met = extra <= 100.0,
  });
  const double median = bench::Percentile(private_kib, 0.5);
  char measured[32];
  std::snprintf(measured, sizeof measured, "%.0f KiB", median);
  bench::PrintRow({
      .figure = "private memory of an idle door (median of " +
                std::to_string(kDoors) + ")",
      .measured = measured,
      .baseline = "",
      .comparison = "max " +
                    std::to_string(static_cast<long>(
                        bench::Percentile(private_kib, 1.0))) +
                    " KiB",
      .goal = "under 1 MiB",
      .met = median < 1024,
  });
  return 0;
}
