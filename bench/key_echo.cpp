// How long a caller waits to see a key they typed: from the key leaving the
// caller's end of the line to its echo arriving there, with the door at a
// free-text prompt. Beside it, key by key, `cat` echoes on the same kind of
// line (a socket the door gets handed down), so both see the same machine
// at the same moment.
//
// The benchmark, the door and cat share one processor. Left free, the
// scheduler puts the echoing process now beside the benchmark and now on an
// idle processor that must first wake up, and which of the two gets the slow
// place changes from run to run: the ratio then measured placement, not the
// echo.

#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "demo_node.h"
#include "door_process.h"

namespace {

using telvo::e2e::DoorOptions;
using telvo::e2e::DoorProcess;
namespace bench = telvo::bench;

constexpr int kKeys = 1000;
constexpr int kWarmUpKeys = 20;

// Sends one key and returns the milliseconds until `echo` has arrived.
double EchoMillis(int fd, char key, const std::string& echo) {
  std::string got;
  const bench::SteadyTime sent = bench::Now();
  bench::Send(fd, std::string_view(&key, 1));
  if (bench::ReadPast(fd, got, echo, 0, 5000) == std::string::npos) {
    throw std::runtime_error("no echo");
  }
  return bench::MillisBetween(sent, bench::Now());
}

}  // namespace

int main() {
  // Children inherit the mask, so the door and cat get the same processor.
  const int processor = sched_getcpu();
  if (processor >= 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  bench::Node node;
  // No local console: a board on Linux mostly runs its doors without one, and
  // the sysop's screen would not change what the caller waits for.
  DoorProcess door(node.path(), DoorOptions{.arguments = {"TELVO.CFG"},
                                            .environment = {},
                                            .console = false});
  if (!StartUpToMenu(door)) return 1;
  door.CallerTypes("1");
  if (!door.CallerSees("Enter Name + Extension")) return 1;

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 1;
  const pid_t echo = bench::Spawn({"cat"}, pair[1], pair[1]);
  close(pair[1]);

  std::vector<double> door_ms, cat_ms;
  for (int i = 0; i < kWarmUpKeys + kKeys; ++i) {
    const char key = static_cast<char>('a' + i % 26);
    // The door echoes a key in its input colour and resets the colour after.
    const double by_door =
        EchoMillis(door.caller_fd(), key, std::string(1, key) + "\x1b[0m");
    const double by_cat = EchoMillis(pair[0], key, std::string(1, key));
    if (i < kWarmUpKeys) continue;
    door_ms.push_back(by_door);
    cat_ms.push_back(by_cat);
  }
  close(pair[0]);
  bench::Reap(echo);

  for (const auto& [name, share] :
       {std::pair<const char*, double>{"median", 0.5},
        {"99th percentile", 0.99}}) {
    const double measured = bench::Percentile(door_ms, share);
    const double baseline = bench::Percentile(cat_ms, share);
    const double ratio = measured / baseline;
    bench::PrintRow({
        .figure = std::string("key to echo, ") + name + " of " +
                  std::to_string(kKeys) + " keys",
        .measured = bench::Millis(measured),
        .baseline = bench::Millis(baseline) + " (cat)",
        .comparison = bench::Ratio(ratio),
        .goal = "at most 2x",
        .met = ratio <= 2.0,
    });
  }
  return 0;
}
