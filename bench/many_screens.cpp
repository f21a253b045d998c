// Sixteen callers at once, each shown a 1 MiB ANSI welcome screen: the bytes
// per second that reach all of them together, against sixteen `cat`s writing
// the same file into sixteen lines of the same kind at once. The doors are
// started and brought to the ANSI probe first; the clock runs from the
// moment every caller has answered it to the last caller's last byte. Door
// rounds and cat rounds take turns; the median of the paired ratios counts.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

namespace bench = telvo::bench;

constexpr int kCallers = 16;
constexpr int kRounds = 3;
constexpr std::size_t kScreenBytes = 1024 * 1024;
constexpr std::string_view kEndMarker = "THE LAST LINE OF THIS SCREEN";

// Reads every line until each has seen `marker`; false when one stops first.
bool DrainAll(const std::vector<int>& fds, std::string_view marker) {
  std::vector<std::string> tails(fds.size());
  std::vector<bool> done(fds.size(), false);
  std::size_t left = fds.size();
  char buffer[64 * 1024];
  while (left > 0) {
    std::vector<pollfd> ready;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (!done[i]) ready.push_back({fds[i], POLLIN, 0});
    }
    if (poll(ready.data(), ready.size(), 30000) <= 0) return false;
    for (const pollfd& one : ready) {
      if (one.revents == 0) continue;
      const std::size_t i = static_cast<std::size_t>(
          std::find(fds.begin(), fds.end(), one.fd) - fds.begin());
      const ssize_t n = read(one.fd, buffer, sizeof buffer);
      if (n <= 0) return false;
      // Only the last bytes are kept: enough to find the marker across reads.
      std::string& tail = tails[i];
      tail.append(buffer, static_cast<std::size_t>(n));
      if (tail.find(marker) != std::string::npos) {
        done[i] = true;
        --left;
      }
      if (tail.size() > marker.size()) {
        tail.erase(0, tail.size() - marker.size());
      }
    }
  }
  return true;
}

double DoorsMillis(const bench::Node& node) {
  std::vector<bench::LineDoor> doors;
  std::vector<int> fds;
  for (int n = 0; n < kCallers; ++n) {
    doors.push_back(bench::StartDoor(node.path()));
    fds.push_back(doors.back().caller_fd);
    std::string got;
    if (bench::ReadPast(fds.back(), got, "\x1b[6n", 0) == std::string::npos) {
      throw std::runtime_error("no probe");
    }
  }
  const bench::SteadyTime start = bench::Now();
  for (const int fd : fds) bench::Send(fd, "\x1b[1;1R");
  if (!DrainAll(fds, kEndMarker)) throw std::runtime_error("a screen stopped");
  const double ms = bench::MillisBetween(start, bench::Now());
  for (bench::LineDoor& door : doors) bench::StopDoor(door);
  return ms;
}

double CatsMillis(const std::string& path) {
  std::vector<int> fds;
  std::vector<pid_t> cats;
  const bench::SteadyTime start = bench::Now();
  for (int n = 0; n < kCallers; ++n) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
      throw std::runtime_error("socketpair");
    }
    cats.push_back(bench::Spawn({"cat", path}, pair[1], pair[1]));
    close(pair[1]);
    fds.push_back(pair[0]);
  }
  if (!DrainAll(fds, kEndMarker)) throw std::runtime_error("a cat stopped");
  const double ms = bench::MillisBetween(start, bench::Now());
  for (const int fd : fds) close(fd);
  for (const pid_t cat : cats) bench::Reap(cat);
  return ms;
}

}  // namespace

int main() {
  const std::string screen = bench::AnsiScreen(kScreenBytes, kEndMarker);
  bench::Node node;
  node.Write("TELVOWLC.ANS", screen);
  std::vector<double> door_ms, cat_ms, ratios;
  for (int round = 0; round < kRounds; ++round) {
    door_ms.push_back(DoorsMillis(node));
    cat_ms.push_back(CatsMillis(node.path() + "/TELVOWLC.ANS"));
    ratios.push_back(cat_ms.back() / door_ms.back());
  }
  const double total = static_cast<double>(screen.size()) * kCallers;
  auto rate = [&](double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f MiB/s",
                  total / (ms / 1000.0) / (1024.0 * 1024.0));
    return std::string(text);
  };
  const double ratio = bench::Percentile(ratios, 0.5);
  bench::PrintRow({
      .figure =
          std::to_string(kCallers) + " callers at once, 1 MiB ANSI screen each",
      .measured = rate(bench::Percentile(door_ms, 0.5)),
      .baseline = rate(bench::Percentile(cat_ms, 0.5)) + " (" +
                  std::to_string(kCallers) + " cat)",
      .comparison = bench::Ratio(ratio),
      .goal = "at least 0.5x",
      .met = ratio >= 0.5,
  });
  return 0;
}
