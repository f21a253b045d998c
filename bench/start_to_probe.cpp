// How long a board waits between starting the door and the door's first byte
// on the caller's line (the ANSI probe): the start of a process, its
// libraries, reading the configuration and the drop file. Set against a C
// program that only writes one byte, started the same way on the same kind of
// line; the two take turns.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

namespace bench = telvo::bench;

constexpr int kStarts = 50;

bool FirstByte(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 30000) == 1;
}

double DoorMillis(const bench::Node& node) {
  const bench::SteadyTime start = bench::Now();
  bench::LineDoor door = bench::StartDoor(node.path());
  if (!FirstByte(door.caller_fd)) throw std::runtime_error("no probe");
  const double ms = bench::MillisBetween(start, bench::Now());
  bench::StopDoor(door);
  return ms;
}

double OneByteMillis() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    throw std::runtime_error("socketpair");
  }
  const bench::SteadyTime start = bench::Now();
  const pid_t pid = bench::Spawn({ONE_BYTE_PROGRAM}, pair[1], pair[1]);
  if (!FirstByte(pair[0])) throw std::runtime_error("no byte");
  const double ms = bench::MillisBetween(start, bench::Now());
  close(pair[0]);
  close(pair[1]);
  bench::Reap(pid);
  return ms;
}

}  // namespace

int main() {
  bench::Node node;
  std::vector<double> door_ms, baseline_ms;
  for (int start = 0; start < kStarts; ++start) {
    door_ms.push_back(DoorMillis(node));
    baseline_ms.push_back(OneByteMillis());
  }
  const double door = bench::Percentile(door_ms, 0.5);
  const double baseline = bench::Percentile(baseline_ms, 0.5);
  bench::PrintRow({
      .figure = "start of the door to the ANSI probe (median of " +
                std::to_string(kStarts) + ")",
      .measured = bench::Millis(door),
      .baseline = bench::Millis(baseline) + " (C, 1 byte)",
      .comparison = bench::Ratio(door / baseline),
      .goal = "at most 3x",
      .met = door <= 3 * baseline,
  });
  return 0;
}
