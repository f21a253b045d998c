// How fast a caller's paste is taken in: 64 KiB of text pasted into the door
// at the typed-text upload, from the paste leaving the caller's end of the
// line to the door's word that the file is stored (the text taken, echoed,
// and written whole). Beside it, round by round, `cat` copies the same bytes
// from the same kind of line (a socket) into a file, from starting it to its
// end, as `time cat >FILE` would see it. The median of the paired ratios is
// the verdict.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "demo_node.h"
#include "door_process.h"
#include "service/account_record.h"
#include "service/text_capture.h"
#include "service/upload_file.h"

namespace {

using telvo::e2e::DoorOptions;
using telvo::e2e::DoorProcess;
namespace bench = telvo::bench;

constexpr int kRounds = 9;
constexpr std::string_view kReady = "fax pages).";
constexpr std::string_view kStored = " received: ";

// Lines of prose with CR LF ends, exactly as large as the door takes.
std::string Paste() {
  static constexpr std::string_view kWords =
      "Please find the signed order attached; the parts are to be sent to "
      "the second address. ";
  std::string text;
  std::size_t at = 0;
  while (text.size() < telvo::kMaxCaptureBytes) {
    std::string line;
    const std::size_t room = telvo::kMaxCaptureBytes - text.size() - 2;
    while (line.size() < std::min<std::size_t>(70, room)) {
      line += kWords[at];
      at = (at + 1) % kWords.size();
    }
    text += line + "\r\n";
  }
  return text;
}

// Reads what the door sends until nothing has come for a moment.
void WaitForQuiet(int fd, std::string& got) {
  constexpr int kQuietMs = 50;
  for (pollfd ready{fd, POLLIN, 0}; poll(&ready, 1, kQuietMs) > 0;) {
    char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) throw std::runtime_error("the line is gone");
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

// The door from the paste to its word that the file is stored; leaves it at
// the menu again.
double DoorMillis(DoorProcess& door, const std::string& name,
                  const std::string& paste) {
  const int fd = door.caller_fd();
  std::string got;
  bench::Send(fd, "1");
  if (bench::ReadPast(fd, got, "to Upload : ", 0) == std::string::npos) {
    throw std::runtime_error("no name prompt");
  }
  bench::Send(fd, name + "\r");
  const std::size_t ready = bench::ReadPast(fd, got, kReady, 0);
  if (ready == std::string::npos) throw std::runtime_error("no instructions");
  // As a person would, the paste starts once the door has finished talking:
  // what it sends meanwhile must not share the line with the paste.
  WaitForQuiet(fd, got);
  const bench::SteadyTime start = bench::Now();
  bench::Send(fd, paste + ".\r");
  const std::size_t stored = bench::ReadPast(fd, got, kStored, ready);
  if (stored == std::string::npos) {
    // The door's last words say why (a refused name, a text too long).
    const std::size_t tail = got.size() > 600 ? got.size() - 600 : 0;
    throw std::runtime_error("not stored: " + got.substr(tail));
  }
  const double ms = bench::MillisBetween(start, bench::Now());
  bench::Send(fd, "\r");
  if (bench::ReadPast(fd, got, "Your Choice? ", stored) == std::string::npos) {
    throw std::runtime_error("no menu after the upload");
  }
  return ms;
}

// cat from a fresh socket into a file: from starting it to its end.
double CatMillis(const std::string& path, const std::string& paste) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    throw std::runtime_error("socketpair");
  }
  const int file =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) throw std::runtime_error("cannot write " + path);
  const bench::SteadyTime start = bench::Now();
  const pid_t cat = bench::Spawn({"cat"}, pair[1], file);
  close(pair[1]);
  close(file);
  bench::Send(pair[0], paste);
  shutdown(pair[0], SHUT_WR);
  bench::AwaitEnding(cat);
  const double ms = bench::MillisBetween(start, bench::Now());
  bench::Reap(cat);
  close(pair[0]);
  return ms;
}

}  // namespace

int main() {
  bench::Node node;
  node.Write("FAXUSER.DAT",
             telvo::EncodeAccountRecord(
                 {.Name = telvo::AccountName(bench::NodeCallerName()),
                  .PageCredits = 0,
                  .Protocol = telvo::kTypedTextProtocol,
                  .PagesSent = 0,
                  .LongDistance = 'N'}));
  DoorProcess door(node.path(), DoorOptions{.arguments = {"TELVO.CFG"},
                                            .environment = {},
                                            .console = false});
  if (!StartUpToMenu(door)) return 1;

  const std::string paste = Paste();
  std::vector<double> door_ms, cat_ms, ratios;
  for (int round = 1; round <= kRounds; ++round) {
    // Lower case: a capital H, K, M or P from the caller is a cursor key.
    const std::string name = "paste" + std::to_string(round) + ".txt";
    door_ms.push_back(DoorMillis(door, name, paste));
    cat_ms.push_back(CatMillis(node.path() + "/CAT.TXT", paste));
    ratios.push_back(cat_ms.back() / door_ms.back());
  }
  const double ratio = bench::Percentile(ratios, 0.5);
  bench::PrintRow({
      .figure = "64 KiB paste taken in as a file",
      .measured = bench::Millis(bench::Percentile(door_ms, 0.5)),
      .baseline = bench::Millis(bench::Percentile(cat_ms, 0.5)) + " (cat)",
      .comparison = bench::Ratio(ratio),
      .goal = "at least 0.5x",
      .met = ratio >= 0.5,
  });
  return 0;
}
