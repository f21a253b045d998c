// How long a caller looks at a blank screen after their terminal answered the
// probes (the ANSI one, then the character-set one): from the last answer
// leaving the caller's end of the line to the first byte of the welcome
// screen arriving there. In between the door finds
// the caller's account (among 1,000) and loads the prefix lists. Measured over
// several calls; the worst one counts.

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "door_process.h"

namespace {

using telvo::e2e::DoorOptions;
using telvo::e2e::DoorProcess;
namespace bench = telvo::bench;

constexpr int kCalls = 20;
constexpr int kAccounts = 1000;

double AnswerToScreenMillis() {
  bench::Node node;
  node.Write("FAXUSER.DAT",
             bench::AccountFileBytes(kAccounts, bench::NodeCallerName()));
  DoorProcess door(node.path(), DoorOptions{.arguments = {"TELVO.CFG"},
                                            .environment = {},
                                            .console = false,
                                            .answer_ansi_probe = false});
  std::string got;
  const std::size_t probe_end =
      bench::ReadPast(door.caller_fd(), got, "\x1b[6n", 0);
  if (probe_end == std::string::npos) throw std::runtime_error("no probe");
  if (got.size() != probe_end)
    throw std::runtime_error("bytes after the probe");

  bench::Send(door.caller_fd(), "\x1b[1;2R");
  // The character-set probe, answered as a CP437 terminal answers it; its
  // clean-up follows at once and is no part of the welcome screen.
  const std::size_t charset_end =
      bench::ReadPast(door.caller_fd(), got, "\xEF\xBB\xBF\x1b[6n", probe_end);
  if (charset_end == std::string::npos) throw std::runtime_error("no probe");
  const std::string wipe = "\r   \r";
  const bench::SteadyTime answered = bench::Now();
  bench::Send(door.caller_fd(), "\x1b[1;4R");
  if (!bench::ReadUntil(door.caller_fd(), got, [&] {
        return got.size() > charset_end + wipe.size();
      })) {
    throw std::runtime_error("no screen after the answer");
  }
  return bench::MillisBetween(answered, bench::Now());
}

}  // namespace

int main() {
  std::vector<double> samples;
  for (int call = 0; call < kCalls; ++call)
    samples.push_back(AnswerToScreenMillis());
  const double median = bench::Percentile(samples, 0.5);
  const double worst = bench::Percentile(samples, 1.0);
  bench::PrintRow({
      .figure = "ANSI answer to first byte of the welcome screen",
      .measured =
          bench::Millis(worst) + " (worst of " + std::to_string(kCalls) + ")",
      .baseline = "",
      .comparison = "median " + bench::Millis(median),
      .goal = "under 20 ms",
      .met = worst < 20.0,
  });
  return 0;
}
