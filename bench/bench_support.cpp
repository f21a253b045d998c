/*
 * Prepares what each benchmark needs and drives the caller's side of the line. Node builds the
 * call directory from the demo screens, a DOOR.SYS and a TELVO.CFG, and NodeCallerName reads back
 * the name from that same DOOR.SYS. Processes are measured through /proc and waitid: AwaitEnding
 * leaves the process a zombie, so Reap must follow it. StartDoor, ReachMenu and StopDoor are
 * called in that order on one LineDoor. ReachMenu and the benchmarks talk over the socket with
 * Send and ReadPast, and ReadPast is built on ReadUntil's poll loop.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "service/account_record.h"
#include "testing/door_sys_fixture.h"

extern char** environ;

namespace telvo::bench {
namespace {

// A copy of the shared sample with only its first line replaced, so Node and NodeCallerName always
// agree on every other line.
std::vector<std::string> BenchDoorSys() {
  std::vector<std::string> lines = testing::SampleDoorSys();
  lines[0] = "COM2:";  // DoorProcess hands the caller's line down as COM2
  return lines;
}

}  // namespace

Node::Node() {
  for (const char* name : {"TELVOWLC.ANS", "TELVOWLC.ASC", "INSTRUCT.TXT"}) {
    std::filesystem::copy_file(std::string(TELVO_DEMO_DIR) + "/" + name,
                               dir_ / name);
  }
  dir_.Write("DOOR.SYS", testing::JoinCrLf(BenchDoorSys()));
  dir_.Write("TELVO.CFG", testing::CrLfLines({"DOOR.SYS", "Bench Board", "Bob",
                                              "Sysop", "TXT", "1", "2", "3"}));
}

std::string NodeCallerName() { return BenchDoorSys()[9]; }

std::string AccountFileBytes(int records, const std::string& last_name) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(records) * kAccountRecordSize);
  // Counting from 1 gives records - 1 fillers, so the named account is always the last record:
  // 1000 gives 999 fillers plus one. A count of 0 or 1 still yields that single record.
  for (int n = 1; n < records; ++n) {
    bytes +=
        EncodeAccountRecord(NewAccount("CALLER NUMBER " + std::to_string(n)));
  }
  bytes += EncodeAccountRecord(NewAccount(last_name));
  return bytes;
}

std::string AnsiScreen(std::size_t size, std::string_view end_marker) {
  std::string text = "\x1b[s\x1b[2J\r\n";
  int line = 0;
  // Each pass moves the cursor to one of rows 1 to 23, cycling back to row 1 on the 24th line. It
  // then draws ten cells, each with its own foreground and background colour, six of one of three
  // characters and a closing character. The 200-byte margin stops the loop before a last line and
  // the closing marker can push the screen far past `size`.
  while (text.size() + 200 < size) {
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
  text += "\x1b[23;1H" + std::string(end_marker) + "\x1b[0m\r\n";
  return text;
}

void PrintRow(const Row& row) {
  std::printf("| %-52s | %-22s | %-22s | %-16s | %-20s | %-7s |\n",
              row.figure.c_str(), row.measured.c_str(),
              row.baseline.empty() ? "none" : row.baseline.c_str(),
              row.comparison.c_str(), row.goal.c_str(),
              row.met ? "met" : "MISSED");
  std::fflush(stdout);
}

// Worked: 0.4567 gives "457 us", 12.345 gives "12.35 ms" (rounded by %.2f) and 250.4 gives "250
// ms".
std::string Millis(double ms) {
  char text[32];
  if (ms < 1) {
    std::snprintf(text, sizeof text, "%.0f us", ms * 1000);
  } else if (ms < 100) {
    std::snprintf(text, sizeof text, "%.2f ms", ms);
  } else {
    std::snprintf(text, sizeof text, "%.0f ms", ms);
  }
  return text;
}

std::string Ratio(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ratio);
  return text;
}

double Percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // Nearest rank: the smallest sample with at least `share` of them at or
  // below it.
  const double rank = std::ceil(share * static_cast<double>(samples.size()));
  // With 20 samples, 0.5 gives rank 10 and index 9, and 1.0 gives rank 20, the largest sample. A
  // share of 0 is raised to rank 1, the smallest, and the min below caps shares over 1.
  const std::size_t index = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
  return samples[std::min(index, samples.size() - 1)];
}

double ProcessorMillis(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  // Fails when the file is gone, which happens once the process has been reaped, or when its first
  // field does not parse.
  if (!(schedstat >> nanoseconds)) {
    throw std::runtime_error("no schedstat for " + std::to_string(pid));
  }
  return nanoseconds / 1e6;
}

// The same descriptor may be given for both input and output, which is how a single socket end can
// serve as a child's whole line.
pid_t Spawn(const std::vector<std::string>& argv, int in_fd, int out_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int failed =
      posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The file actions are destroyed before the throw so a failed start does not leak them.
  if (failed != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

bool HasEnded(pid_t pid) {
  siginfo_t info{};
  // WNOHANG returns 0 with si_pid left at 0 while the process still runs, so the zeroed info and
  // the pid check tell the two apart.
  return waitid(P_PID, static_cast<id_t>(pid), &info,
                WEXITED | WNOWAIT | WNOHANG) == 0 &&
         info.si_pid == pid;
}

Ending AwaitEnding(pid_t pid) {
  // The raw system call, unlike the libc wrapper, also reports the ended
  // process's resource use, and WNOWAIT leaves it a zombie whose counters
  // can still be read.
  siginfo_t info{};
  rusage usage{};
  for (;;) {
    const long got =
        syscall(SYS_waitid, P_PID, pid, &info, WEXITED | WNOWAIT, &usage);
    if (got == 0) break;
    if (errno != EINTR) throw std::runtime_error("waitid");
  }
  Ending ending;
  ending.processor_ms = ProcessorMillis(pid);
  // On Linux ru_maxrss is already in kilobytes.
  ending.peak_kib = usage.ru_maxrss;
  return ending;
}

void Reap(pid_t pid) { waitpid(pid, nullptr, 0); }

LineDoor StartDoor(const std::string& node_dir) {
  int pair[2];
  // SOCK_CLOEXEC keeps both ends out of other children. The dup2 onto 3 makes a copy without
  // close-on-exec, so only the door keeps its end.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    throw std::runtime_error("socketpair");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, node_dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
  // posix_spawn takes non-const char*, so every argument and variable lives in a writable array.
  char program[] = TELVO_PROGRAM;
  char config[] = "TELVO.CFG";
  char* argv[] = {program, config, nullptr};
  char path[] = "PATH=/usr/bin:/bin", home[] = "HOME=/tmp",
       term[] = "TERM=xterm", line[] = "TELVO_COM2=fd:3",
       console[] = "TELVO_CONSOLE=none";
  char* envp[] = {path, home, term, line, console, nullptr};
  LineDoor door;
  const int failed =
      posix_spawn(&door.pid, program, &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's copy of the door's end lets reads on the caller's end return 0 once the
  // door is gone, which ReadUntil treats as a closed line.
  close(pair[1]);
  if (failed != 0) {
    close(pair[0]);
    throw std::runtime_error("cannot start the door");
  }
  door.caller_fd = pair[0];
  return door;
}

bool ReachMenu(int caller_fd) {
  std::string got;
  std::size_t at = ReadPast(caller_fd, got, "\x1b[6n", 0);
  if (at == std::string::npos) return false;
  Send(caller_fd, "\x1b[1;1R");
  // Each search starts after the previous marker, so one pause prompt is never answered twice.
  for (int pause = 0; pause < 2; ++pause) {
    at = ReadPast(caller_fd, got, "> to Continue", at);
    if (at == std::string::npos) return false;
    Send(caller_fd, "\r");
  }
  return ReadPast(caller_fd, got, "Your Choice? ", at) != std::string::npos;
}

// The fields are reset so a second call does nothing.
void StopDoor(LineDoor& door) {
  if (door.pid > 0) {
    kill(door.pid, SIGKILL);
    Reap(door.pid);
    door.pid = -1;
  }
  if (door.caller_fd >= 0) close(door.caller_fd);
  door.caller_fd = -1;
}

long PrivateKib(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  long kib = 0;
  // A name is only paired with the value right after it; an unreadable file gives 0.
  for (std::string name; rollup >> name;) {
    long value = 0;
    if ((name == "Private_Clean:" || name == "Private_Dirty:") &&
        rollup >> value) {
      kib += value;
    }
  }
  return kib;
}

bool ReadUntil(int fd, std::string& got, const std::function<bool()>& done,
               int limit_ms) {
  const SteadyTime deadline = Now() + std::chrono::milliseconds(limit_ms);
  char buffer[64 * 1024];
  while (!done()) {
    // The time left is recomputed on each pass, so poll timeouts or interruptions never stretch
    // the whole wait past `limit_ms`.
    const int left = static_cast<int>(MillisBetween(Now(), deadline));
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, left) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A read error appends nothing and the loop checks again; only end-of-file ends it early.
    if (n == 0) return false;
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

std::size_t ReadPast(int fd, std::string& got, std::string_view marker,
                     std::size_t from, int limit_ms) {
  std::size_t found = std::string::npos;
  const bool seen = ReadUntil(
      fd, got,
      [&] {
        // Only the new bytes (and a marker's width before them) are looked
        // at again, so a megabyte arriving in pieces is scanned once.
        found = got.find(marker, from);
        if (found != std::string::npos) return true;
        if (got.size() > marker.size()) {
          from = std::max(from, got.size() - marker.size());
        }
        return false;
      },
      limit_ms);
  // Returns the index just past the marker: found at 10 with a 4-byte marker gives 14.
  return seen ? found + marker.size() : std::string::npos;
}

void Send(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the benchmark. Short sends loop until every byte is out.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the line is gone");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace telvo::bench
