// How fast a long file reaches a caller who reads as fast as the line allows:
// a 1 MiB ANSI screen (the welcome screen, in one piece) on a socket, and a
// plain text file (the instructions, with a page prompt every 21 lines that
// the caller answers once it has reached them) on lines drained at 115200 and
// 921600 bit/s. Each showing alternates with `cat` writing the same file into
// the same kind of line, a socket like the one the door is handed, read
// through the same reader. Throughput runs from the caller's action (the menu
// key, the answer to the ANSI probe) or from starting cat to the file's last
// byte, as the caller or `time cat FILE >LINE` would see it; the median of the
// paired ratios is the verdict.
//
// The plain file is shown on paced lines only: on a socket that nothing slows
// down, every page prompt is a round trip between two processes that costs
// more than cat needs for the page itself, a figure of the two processes'
// ping-pong rather than of the door. On a paced line the prompts cost what
// they cost a real caller.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "demo_node.h"
#include "door_process.h"

namespace {

using telvo::e2e::DoorOptions;
using telvo::e2e::DoorProcess;
namespace bench = telvo::bench;

constexpr std::size_t kFileBytes = 1024 * 1024;
constexpr int kRounds = 9;
// The paced lines, with a start and a stop bit around each byte. Their files
// are smaller so that the rounds take seconds, not minutes.
struct PacedLine {
  int bits_per_second;
  std::size_t file_bytes;
  int rounds;
  double BytesPerMilli() const { return bits_per_second / 10.0 / 1000.0; }
};
constexpr PacedLine kPacedLines[] = {{115200, 32 * 1024, 3},
                                     {921600, 128 * 1024, 5}};
constexpr std::string_view kEndMarker = "THE LAST LINE OF THIS FILE";
constexpr std::string_view kMorePrompt = "to Exit";
constexpr std::string_view kPausePrompt = "to Continue \x1b[0m";

// Lines of prose, 78 characters and CR LF each, then the marker line.
std::string PlainFile(std::size_t file_bytes) {
  static constexpr std::string_view kWords =
      "Faxes go out in the order they were sent; a busy line is tried again "
      "later and the pages are only charged once they went through. ";
  std::string text;
  std::size_t at = 0;
  while (text.size() + 160 < file_bytes) {
    std::string line = std::to_string(text.size() / 80 + 1) + " ";
    while (line.size() < 78) {
      line += kWords[at];
      at = (at + 1) % kWords.size();
    }
    text += line + "\r\n";
  }
  text += std::string(kEndMarker) + "\r\n";
  return text;
}

// "18 MiB/s" on a free socket, "89.9 KiB/s" on a paced line.
std::string Throughput(std::size_t bytes, double ms) {
  const double per_second = static_cast<double>(bytes) / (ms / 1000.0);
  char text[32];
  if (per_second >= 1024.0 * 1024.0) {
    std::snprintf(text, sizeof text, "%.0f MiB/s",
                  per_second / (1024.0 * 1024.0));
  } else {
    std::snprintf(text, sizeof text, "%.1f KiB/s", per_second / 1024.0);
  }
  return text;
}

// The caller's end of the line. On a free line (rate 0) a chunk is there as
// soon as it can be read; on a paced one, bytes cross one after another at
// the line's rate and the caller sees each chunk only once it is across.
// Bytes that were already waiting when the line became free follow without a
// gap; an idle line saves no time up for later.
class CallerEnd {
 public:
  CallerEnd(int fd, double bytes_per_milli)
      : fd_(fd), bytes_per_milli_(bytes_per_milli), free_at_(bench::Now()) {}

  // Appends the next chunk once it is across; false when the line closed or
  // nothing came for the limit.
  bool Next(std::string& got) {
    pollfd ready{fd_, POLLIN, 0};
    const bool waiting = poll(&ready, 1, 0) > 0;
    if (!waiting && poll(&ready, 1, kLimitMs) <= 0) return false;
    char buffer[kFreeChunk];
    const std::size_t room =
        bytes_per_milli_ > 0
            ? static_cast<std::size_t>(bytes_per_milli_ * kPacedChunkMillis)
            : kFreeChunk;
    const ssize_t n = recv(fd_, buffer, room, MSG_DONTWAIT);
    if (n <= 0) return false;
    if (bytes_per_milli_ > 0) {
      const bench::SteadyTime start = waiting ? free_at_ : bench::Now();
      free_at_ = std::max(start, free_at_) +
                 std::chrono::duration_cast<bench::SteadyTime::duration>(
                     std::chrono::duration<double, std::milli>(
                         static_cast<double>(n) / bytes_per_milli_));
      std::this_thread::sleep_until(free_at_);
    }
    got.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

 private:
  static constexpr std::size_t kFreeChunk = 64 * 1024;
  // A paced chunk: fine enough that a page prompt is answered when it would
  // be on a real line.
  static constexpr double kPacedChunkMillis = 11;
  static constexpr int kLimitMs = 30000;
  int fd_;
  double bytes_per_milli_;
  bench::SteadyTime free_at_;
};

// `cat` writes the file into a fresh socket read at the rate (0: as fast as
// it comes); the milliseconds from starting it to the last byte.
double CatMillis(const std::string& path, std::size_t size,
                 double bytes_per_milli) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    throw std::runtime_error("socketpair");
  }
  const bench::SteadyTime start = bench::Now();
  const pid_t cat = bench::Spawn({"cat", path}, pair[1], pair[1]);
  close(pair[1]);
  CallerEnd caller(pair[0], bytes_per_milli);
  std::string got;
  got.reserve(size);
  while (got.size() < size) {
    if (!caller.Next(got)) throw std::runtime_error("cat stopped short");
  }
  const double ms = bench::MillisBetween(start, bench::Now());
  close(pair[0]);
  bench::Reap(cat);
  return ms;
}

// Shows the instructions from the menu, answers each page prompt as soon as
// it has reached the caller, and returns the milliseconds from the menu key
// to the last line. Leaves the door at the menu again.
double InstructionsMillis(int fd, double bytes_per_milli) {
  CallerEnd caller(fd, bytes_per_milli);
  std::string got;
  std::size_t scan = 0;
  double ms = -1;
  const bench::SteadyTime start = bench::Now();
  bench::Send(fd, "3");
  for (;;) {
    if (!caller.Next(got)) throw std::runtime_error("the instructions stopped");
    for (;;) {
      const std::size_t more = got.find(kMorePrompt, scan);
      const std::size_t end =
          ms < 0 ? got.find(kEndMarker, scan) : std::string::npos;
      const std::size_t pause =
          ms >= 0 ? got.find(kPausePrompt, scan) : std::string::npos;
      const std::size_t next = std::min({more, end, pause});
      if (next == std::string::npos) break;
      if (next == end) {
        ms = bench::MillisBetween(start, bench::Now());
        scan = end + kEndMarker.size();
        continue;
      }
      bench::Send(fd, "\r");
      scan = next + 1;
      if (next == pause) {
        if (bench::ReadPast(fd, got, "Your Choice? ", scan) ==
            std::string::npos) {
          throw std::runtime_error("no menu after the instructions");
        }
        return ms;
      }
    }
    if (got.size() > 64) scan = std::max(scan, got.size() - 64);
  }
}

// Starts a call whose welcome screen is the file, answers the ANSI probe and
// returns the milliseconds from the answer to the screen's last line.
double WelcomeMillis(const std::string& screen) {
  bench::Node node;
  node.Write("TELVOWLC.ANS", screen);
  DoorProcess door(node.path(), DoorOptions{.arguments = {"TELVO.CFG"},
                                            .environment = {},
                                            .console = false,
                                            .answer_ansi_probe = false});
  std::string got;
  const std::size_t probe =
      bench::ReadPast(door.caller_fd(), got, "\x1b[6n", 0);
  if (probe == std::string::npos) throw std::runtime_error("no probe");
  const bench::SteadyTime start = bench::Now();
  bench::Send(door.caller_fd(), "\x1b[1;1R");
  if (bench::ReadPast(door.caller_fd(), got, kEndMarker, probe) ==
      std::string::npos) {
    throw std::runtime_error("the screen stopped");
  }
  return bench::MillisBetween(start, bench::Now());
}

void PrintThroughput(const std::string& what, std::size_t size,
                     const std::vector<double>& door_ms,
                     const std::vector<double>& cat_ms) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < door_ms.size(); ++i) {
    ratios.push_back(cat_ms[i] / door_ms[i]);
  }
  const double ratio = bench::Percentile(ratios, 0.5);
  const std::string measured =
      Throughput(size, bench::Percentile(door_ms, 0.5));
  const std::string baseline =
      Throughput(size, bench::Percentile(cat_ms, 0.5)) + " (cat)";
  bench::PrintRow({
      .figure = what,
      .measured = measured,
      .baseline = baseline,
      .comparison = bench::Ratio(ratio),
      .goal = "at least 0.5x",
      .met = ratio >= 0.5,
  });
}

}  // namespace

// One call shows the plain file the given number of times, each showing
// followed by cat of the same file through the same kind of line.
bool PlainRounds(const std::string& text, int rounds, double bytes_per_milli,
                 std::vector<double>& door_ms, std::vector<double>& cat_ms) {
  bench::Node node;
  node.Write("INSTRUCT.TXT", text);
  DoorProcess door(node.path(), DoorOptions{.arguments = {"TELVO.CFG"},
                                            .environment = {},
                                            .console = false});
  if (!StartUpToMenu(door)) return false;
  for (int round = 0; round < rounds; ++round) {
    door_ms.push_back(InstructionsMillis(door.caller_fd(), bytes_per_milli));
    cat_ms.push_back(
        CatMillis(node.path() + "/INSTRUCT.TXT", text.size(), bytes_per_milli));
  }
  return true;
}

int main() {
  const std::string ansi = bench::AnsiScreen(kFileBytes, kEndMarker);
  bench::Node node;
  node.Write("SCREEN.ANS", ansi);
  std::vector<double> ansi_ms, ansi_cat_ms;
  for (int round = 0; round < kRounds; ++round) {
    ansi_ms.push_back(WelcomeMillis(ansi));
    ansi_cat_ms.push_back(
        CatMillis(node.path() + "/SCREEN.ANS", ansi.size(), 0));
  }

  PrintThroughput("1 MiB ANSI screen to the caller", ansi.size(), ansi_ms,
                  ansi_cat_ms);

  for (const PacedLine& line : kPacedLines) {
    const std::string paced = PlainFile(line.file_bytes);
    std::vector<double> paced_ms, paced_cat_ms;
    if (!PlainRounds(paced, line.rounds, line.BytesPerMilli(), paced_ms,
                     paced_cat_ms)) {
      return 1;
    }
    PrintThroughput(
        std::to_string(line.file_bytes / 1024) + " KiB plain file at " +
            std::to_string(line.bits_per_second) + " bit/s (page prompts)",
        paced.size(), paced_ms, paced_cat_ms);
  }
  return 0;
}
