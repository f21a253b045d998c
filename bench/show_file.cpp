// How fast a long file reaches a caller who reads as fast as the line allows:
// a 1 MiB plain text file (the instructions, with a page prompt every 21
// lines that the caller answers at once) and a 1 MiB ANSI screen (the welcome
// screen, in one piece). Each showing alternates with `cat` writing the same
// file into the same kind of line, a socket like the one the door is handed.
// Throughput runs from the caller's action (the menu key, the answer to the
// ANSI probe) or from starting cat to the file's last byte, as the caller or
// `time cat FILE >LINE` would see it; the median of the paired ratios is the
// verdict.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "door_process.h"

namespace {

using telvo::e2e::DoorOptions;
using telvo::e2e::DoorProcess;
namespace bench = telvo::bench;

constexpr std::size_t kFileBytes = 1024 * 1024;
constexpr int kRounds = 9;
constexpr std::string_view kEndMarker = "THE LAST LINE OF THIS FILE";
constexpr std::string_view kMorePrompt = "to Exit";
constexpr std::string_view kPausePrompt = "to Continue \x1b[0m";

// Lines of prose, 78 characters and CR LF each, then the marker line.
std::string PlainFile() {
  static constexpr std::string_view kWords =
      "Faxes go out in the order they were sent; a busy line is tried again "
      "later and the pages are only charged once they went through. ";
  std::string text;
  std::size_t at = 0;
  while (text.size() + 160 < kFileBytes) {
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

// An ANSI screen as drawing programs save them: the cursor saved first, then
// lines of positioned, coloured block graphics in code page 437.
std::string AnsiFile() {
  std::string text = "\x1b[s\x1b[2J\r\n";
  int line = 0;
  while (text.size() + 200 < kFileBytes) {
    const int row = line % 23 + 1;
    text += "\x1b[" + std::to_string(row) + ";1H";
    for (int cell = 0; cell < 10; ++cell) {
      text += "\x1b[0;" + std::to_string(30 + (line + cell) % 8) + ";4" +
              std::to_string(cell % 8) + "m";
      text += std::string(6, static_cast<char>(0xB0 + (line + cell) % 3));
      text += static_cast<char>(0xDB);
    }
    text += "\r\n";
    ++line;
  }
  text += "\x1b[23;1H" + std::string(kEndMarker) + "\x1b[0m\r\n";
  return text;
}

double MibPerSecond(std::size_t bytes, double ms) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0) / (ms / 1000.0);
}

// `cat` writes the file into a fresh socket; the milliseconds from starting
// it to the last byte.
double CatMillis(const std::string& path, std::size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    throw std::runtime_error("socketpair");
  }
  const bench::SteadyTime start = bench::Now();
  const pid_t cat = bench::Spawn({"cat", path}, pair[1], pair[1]);
  close(pair[1]);
  std::string got;
  got.reserve(size);
  if (!bench::ReadUntil(pair[0], got, [&] { return got.size() >= size; })) {
    throw std::runtime_error("cat stopped short");
  }
  const double ms = bench::MillisBetween(start, bench::Now());
  close(pair[0]);
  bench::Reap(cat);
  return ms;
}

// Shows the instructions from the menu, answers each page prompt as soon as
// it arrives, and returns the milliseconds from the menu key to the last
// line. Leaves the door at the menu again.
double InstructionsMillis(int fd) {
  std::string got;
  std::size_t scan = 0;
  double ms = -1;
  const bench::SteadyTime start = bench::Now();
  bench::Send(fd, "3");
  bool answered_pause = false;
  const bool done = bench::ReadUntil(fd, got, [&] {
    for (;;) {
      const std::size_t more = got.find(kMorePrompt, scan);
      const std::size_t end =
          ms < 0 ? got.find(kEndMarker, scan) : std::string::npos;
      const std::size_t pause =
          ms >= 0 ? got.find(kPausePrompt, scan) : std::string::npos;
      const std::size_t next = std::min({more, end, pause});
      if (next == std::string::npos) {
        if (got.size() > 64) scan = std::max(scan, got.size() - 64);
        return false;
      }
      if (next == end) {
        ms = bench::MillisBetween(start, bench::Now());
        scan = end + kEndMarker.size();
      } else {
        bench::Send(fd, "\r");
        scan = next + 1;
        if (next == pause) {
          answered_pause = true;
          return true;
        }
      }
    }
  });
  if (!done || !answered_pause)
    throw std::runtime_error("the instructions stopped");
  if (bench::ReadPast(fd, got, "Your Choice? ", scan) == std::string::npos) {
    throw std::runtime_error("no menu after the instructions");
  }
  return ms;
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
  char measured[32], baseline[40];
  std::snprintf(measured, sizeof measured, "%.0f MiB/s",
                MibPerSecond(size, bench::Percentile(door_ms, 0.5)));
  std::snprintf(baseline, sizeof baseline, "%.0f MiB/s (cat)",
                MibPerSecond(size, bench::Percentile(cat_ms, 0.5)));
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

int main() {
  const std::string plain = PlainFile();
  const std::string ansi = AnsiFile();
  bench::Node node;
  node.Write("INSTRUCT.TXT", plain);
  node.Write("SCREEN.ANS", ansi);

  std::vector<double> plain_ms, plain_cat_ms, ansi_ms, ansi_cat_ms;
  {
    DoorProcess door(node.path(), DoorOptions{.arguments = {"TELVO.CFG"},
                                              .environment = {},
                                              .console = false});
    for (const char* step :
         {"Online Faxing Provided By:", "IMPORTANT NOTICE"}) {
      if (!door.CallerSees(step)) return 1;
      door.CallerTypes("\r");
    }
    if (!door.CallerSees("Your Choice?")) return 1;
    for (int round = 0; round < kRounds; ++round) {
      plain_ms.push_back(InstructionsMillis(door.caller_fd()));
      plain_cat_ms.push_back(
          CatMillis(node.path() + "/INSTRUCT.TXT", plain.size()));
    }
  }
  for (int round = 0; round < kRounds; ++round) {
    ansi_ms.push_back(WelcomeMillis(ansi));
    ansi_cat_ms.push_back(CatMillis(node.path() + "/SCREEN.ANS", ansi.size()));
  }
  PrintThroughput("1 MiB plain file to the caller (page prompts)", plain.size(),
                  plain_ms, plain_cat_ms);
  PrintThroughput("1 MiB ANSI screen to the caller", ansi.size(), ansi_ms,
                  ansi_cat_ms);
  return 0;
}
