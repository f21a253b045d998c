#pragma once
// What the benchmarks share: a node directory ready for a call, the caller's
// side of the line read directly (no terminal emulator in the way of a
// timing), baseline programs started on a descriptor, processor time and
// peak memory of a process, and the one table every benchmark prints into.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/temp_dir.h"

namespace telvo::bench {

using Seconds = std::chrono::duration<double>;
using SteadyTime = std::chrono::steady_clock::time_point;

inline SteadyTime Now() { return std::chrono::steady_clock::now(); }
inline double MillisBetween(SteadyTime from, SteadyTime to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A node directory for one call: the demo's screens, a DOOR.SYS for a caller
// on COM2 and a configuration that names it.
class Node {
 public:
  Node();
  const std::string& path() const { return dir_.path(); }
  void Write(const std::string& name, const std::string& bytes) const {
    dir_.Write(name, bytes);
  }

 private:
  testing::TempDir dir_;
};

// The caller's full name in the node's DOOR.SYS, as LookupAccount matches it.
std::string NodeCallerName();

// A FAXUSER.DAT of `records` accounts whose last one is `last_name`'s; the
// others have names of their own.
std::string AccountFileBytes(int records, const std::string& last_name);

// An ANSI screen of about `size` bytes as drawing programs save them: the
// cursor saved first, then lines of positioned, coloured block graphics in
// code page 437; `end_marker` is its last line.
std::string AnsiScreen(std::size_t size, std::string_view end_marker);

// One line of the table: a figure, its value and its baseline (empty when it
// has none), the comparison, the goal and whether it is met.
struct Row {
  std::string figure;
  std::string measured;
  std::string baseline;
  std::string comparison;
  std::string goal;
  bool met = false;
};
// Printed in the columns of the header that run-benchmarks prints.
void PrintRow(const Row& row);

// "12.3 ms", "45 us" and the like.
std::string Millis(double ms);
std::string Ratio(double ratio);

// The value below which the given share of the samples lies (0.5 the median).
double Percentile(std::vector<double> samples, double share);

// Processor time of a live process (or a zombie not yet reaped), from the
// scheduler's nanosecond count rather than the 10 ms ticks of /proc/PID/stat.
double ProcessorMillis(pid_t pid);

// Starts argv (found on PATH) with its standard input and output on the given
// descriptors and standard error on /dev/null.
pid_t Spawn(const std::vector<std::string>& argv, int in_fd, int out_fd);

// What a process cost once it has ended, read before it is reaped (so that
// DoorProcess can still reap its own door).
struct Ending {
  double processor_ms = 0;
  long peak_kib = 0;  // the largest resident set the process ever had
};
// True once the process has ended; it is not reaped.
bool HasEnded(pid_t pid);
// Waits for the process to end without reaping it.
Ending AwaitEnding(pid_t pid);
// Reaps a process that AwaitEnding saw end.
void Reap(pid_t pid);

// A door started as a board with many nodes starts it: in the node
// directory, the caller's line a socket handed down as descriptor 3, no
// sysop's console, started with posix_spawn and no terminal emulator reading
// the line (so a hundred of them cost the benchmark little).
struct LineDoor {
  pid_t pid = -1;
  int caller_fd = -1;  // the caller's end
};
LineDoor StartDoor(const std::string& node_dir);
// Answers the ANSI probe and the two pauses before the main menu; false when
// the menu did not come.
bool ReachMenu(int caller_fd);
// Ends the door (SIGKILL), reaps it and closes the caller's end.
void StopDoor(LineDoor& door);

// The private memory of a live process in KiB: Private_Clean + Private_Dirty
// from /proc/PID/smaps_rollup, what it holds that no other process shares.
long PrivateKib(pid_t pid);

// Bytes from the caller's end of the line, appended to `got` until `done`
// holds; false when the limit passed or the line closed first.
bool ReadUntil(int fd, std::string& got, const std::function<bool()>& done,
               int limit_ms = 30000);
// Reads until `marker` appears at or after `from`; returns where it ends, or
// npos when the limit passed first.
std::size_t ReadPast(int fd, std::string& got, std::string_view marker,
                     std::size_t from, int limit_ms = 30000);
void Send(int fd, std::string_view bytes);

}  // namespace telvo::bench
