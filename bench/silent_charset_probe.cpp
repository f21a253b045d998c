// How long a caller waits for the welcome screen when their terminal answers
// the ANSI probe but never the character-set probe after it: from the door's
// start to the first byte of the welcome screen. Both probes share one
// 2-second limit, so the answer that never comes costs no more than that.

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "door_process.h"

namespace {

using telvo::e2e::DoorOptions;
using telvo::e2e::DoorProcess;
namespace bench = telvo::bench;

constexpr int kCalls = 3;

double StartToScreenMillis() {
  bench::Node node;
  const bench::SteadyTime started = bench::Now();
  DoorProcess door(node.path(), DoorOptions{.arguments = {"TELVO.CFG"},
                                            .environment = {},
                                            .console = false,
                                            .answer_ansi_probe = false});
  std::string got;
  const std::size_t probe_end =
      bench::ReadPast(door.caller_fd(), got, "\x1b[6n", 0);
  if (probe_end == std::string::npos) throw std::runtime_error("no probe");
  bench::Send(door.caller_fd(), "\x1b[1;2R");
  // The welcome screen begins by clearing the screen.
  if (bench::ReadPast(door.caller_fd(), got, "\x1b[2J", probe_end) ==
      std::string::npos) {
    throw std::runtime_error("no welcome screen");
  }
  return bench::MillisBetween(started, bench::Now());
}

}  // namespace

int main() {
  std::vector<double> samples;
  for (int call = 0; call < kCalls; ++call)
    samples.push_back(StartToScreenMillis());
  const double worst = bench::Percentile(samples, 1.0);
  bench::PrintRow({
      .figure = "start to welcome, second probe unanswered",
      .measured =
          bench::Millis(worst) + " (worst of " + std::to_string(kCalls) + ")",
      .baseline = "",
      .comparison = "median " + bench::Millis(bench::Percentile(samples, 0.5)),
      .goal = "under 2.1 s",
      .met = worst < 2100.0,
  });
  return 0;
}
