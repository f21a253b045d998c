#pragma once
// What one random caller does: the caller's actions at the menu, one after
// another, and how and when the call ends. A plan is drawn from a seed alone,
// so a failed call can be run again from the seed it printed.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace telvo::soak {

enum class Action {
  kColour,        // "2" toggles colour
  kInstructions,  // "3", every page prompt answered
  kCredits,       // "6", then the pause
  kProtocol,      // "5" and a protocol chosen at random
  kJunk,          // NUL, escape sequences, bytes above 127, control bytes
  kLongLine,      // a 4 KiB answer at the upload prompt
  kNoFile,        // "4" with nothing uploaded
  kUpload,        // a real ZMODEM upload with sz
  kFax,           // an upload sent through BITFAX
  kDeclinedFax,   // the number read back and refused
};

enum class Ending { kQuit, kLogOff, kHangUp, kTerm, kHup, kTimeLimit };

struct CallPlan {
  std::uint64_t seed = 0;
  std::vector<Action> actions;
  Ending ending = Ending::kQuit;
  // The ending comes after this many actions; when `during` is set (only for
  // the endings the caller does not type) it comes while the next action is
  // under way, `delay_ms` after it began.
  std::size_t ends_after = 0;
  bool during = false;
  int delay_ms = 0;
};

CallPlan MakePlan(std::uint64_t seed);

// Bytes a caller's line may carry that no menu acts on: NUL, escape
// sequences, bytes above 127 and control bytes other than CR, LF, backspace
// and XOFF.
std::string JunkBytes(std::mt19937_64& random);

const char* ActionName(Action action);
const char* EndingName(Ending ending);
// The status the board gets for the ending: 62 only for a log-off.
int ExpectedStatus(Ending ending);

}  // namespace telvo::soak
