#pragma once
// Each drop-file family's node directory as the boards of that family leave it
// for one caller, what the door must show of that caller on its status line,
// what it must leave in the directory when the caller goes, and the damaged
// files on which the call must end at once.

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace telvo::e2e {

enum class CallKind { kRemote, kLocal };
enum class Leaving { kReturn, kLogOff };  // "Q" and "G" at the menu

// File contents by name relative to the node directory; "MAIN/USERS" lies in
// a subdirectory.
using NodeFiles = std::map<std::string, std::string>;

// A minute on the door's clock, which the tests run on UTC.
struct Moment {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  int MinuteOfDay() const { return hour * 60 + minute; }
};
Moment MomentAt(std::time_t time);

// The minutes that decide what goes back: the door's start, its last reckoning
// of the caller's time (the status routine's), and the writing itself.
struct CallTimes {
  int start_minute = 0;
  int reckon_minute = 0;
  Moment written;
};

// What the status routine makes of the time: minutes left (never below 0) and
// minutes since logon, counted across midnight as the door counts them.
int TimeLeftAt(int minutes_left, int start_minute, int reckon_minute);
int TimeUsedAt(int logon_minute, int start_minute, int reckon_minute);

// What one board leaves for one call, and what the door should make of it.
struct BoardCall {
  std::string drop_file;            // configuration line 1
  std::vector<std::string> config;  // the lines after the sysop's name
                                    // (GTUSER.BBS's port and node)
  NodeFiles files;
  int port = 0;  // COM port that a remote call comes in on
  // Row 24 from column 1: node, "(rate) " and name.
  std::string status_who;
  std::int32_t level = 0;
  bool colour = false;
  std::string first_name;
  // Some families count from the door's start: both are asked with it.
  std::function<int(int start_minute)> minutes_left;
  std::function<int(int start_minute)> logon_minute;
  // The node's files once the caller has left this way (of those above, plus
  // the caller log when one is written).
  std::function<NodeFiles(Leaving, const CallTimes&)> after;
};

// A board file damaged one way, and how the call ends on it.
struct Damage {
  std::string what;
  NodeFiles files;       // in place of the board's files of the same name
  std::string message;   // on the local screen; empty when the end is silent
  int error_number = 0;  // in the error log; 0 for none, -1 for any
};

struct Family {
  std::string name;  // letters only: it names the tests
  std::function<BoardCall(CallKind, const Moment& now,
                          const std::string& node_dir)>
      board;
  // Damaged variants of the remote call's files.
  std::function<std::vector<Damage>(const BoardCall& remote,
                                    const std::string& node_dir)>
      damages;
};

// The nine families in the order the door tests the drop-file name.
const std::vector<Family>& Families();

inline void PrintTo(const Family& family, std::ostream* out) {
  *out << family.name;
}

}  // namespace telvo::e2e
