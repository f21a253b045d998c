/*
 * Turns a seed into a caller's plan with a 64-bit Mersenne Twister. It draws the action count,
 * each action, the ending, where the ending falls, whether it interrupts, and the delay, in that
 * order. A seed reproduces its plan only while that order and the tables stay as they are.
 * JunkBytes draws from a generator its caller passes in. The name functions give the words a run
 * prints, and ExpectedStatus gives the exit status checked for each ending.
 */
#include "soak_plan.h"

#include <array>

namespace telvo::soak {
namespace {

// Plans pick by index, so reordering or adding to these tables changes what an existing seed
// plays.
constexpr std::array kActions = {
    Action::kColour, Action::kInstructions, Action::kCredits, Action::kProtocol,
    Action::kJunk,   Action::kLongLine,     Action::kNoFile,  Action::kUpload,
    Action::kFax,    Action::kDeclinedFax};
constexpr std::array kEndings = {Ending::kQuit,   Ending::kLogOff,
                                 Ending::kHangUp, Ending::kTerm,
                                 Ending::kHup,    Ending::kTimeLimit};

int Between(std::mt19937_64& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

}  // namespace

CallPlan MakePlan(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  CallPlan plan;
  plan.seed = seed;
  // Zero to six actions, both bounds included, so a plan may end straight away.
  const int count = Between(random, 0, 6);
  for (int i = 0; i < count; ++i) {
    plan.actions.push_back(kActions[Between(random, 0, kActions.size() - 1)]);
  }
  plan.ending = kEndings[Between(random, 0, kEndings.size() - 1)];
  plan.ends_after = static_cast<std::size_t>(Between(random, 0, count));
  const bool typed =
      plan.ending == Ending::kQuit || plan.ending == Ending::kLogOff;
  // Short-circuiting means the coin is drawn only when the first two tests pass; for example,
  // ends_after 3 of 3 actions leaves no next action to interrupt and makes no draw.
  plan.during = !typed && plan.ends_after < plan.actions.size() &&
                Between(random, 0, 1) == 1;
  plan.delay_ms = Between(random, 0, 1500);
  return plan;
}

std::string JunkBytes(std::mt19937_64& random) {
  // Their printable bytes are no menu keys; each one still costs the menu's
  // two-second "Invalid selection!", so a burst carries one at most.
  static constexpr std::array<std::string_view, 5> kSequences = {
      "\x1b[A", "\x1b[D", "\x1b[J", "\x1b[0m", "\x1bOP"};
  std::string bytes;
  const int pieces = Between(random, 1, 40);
  if (Between(random, 0, 1) == 1) {
    bytes += kSequences[Between(random, 0, kSequences.size() - 1)];
  }
  for (int i = 0; i < pieces; ++i) {
    switch (Between(random, 0, 2)) {
      case 0:
        bytes.push_back('\0');
        break;
      case 2:
        bytes.push_back(static_cast<char>(Between(random, 128, 255)));
        break;
      default: {
        // Control bytes other than backspace, LF, CR and XOFF, which would
        // hold the door's output until the caller's XON.
        char c = static_cast<char>(Between(random, 1, 31));
        // Backspace, LF, CR and XOFF become BEL, so BEL turns up five times as often as any other
        // control byte.
        if (c == 8 || c == 10 || c == 13 || c == 19) c = 7;
        bytes.push_back(c);
        break;
      }
    }
  }
  return bytes;
}

const char* ActionName(Action action) {
  switch (action) {
    case Action::kColour:
      return "colour";
    case Action::kInstructions:
      return "instructions";
    case Action::kCredits:
      return "credits";
    case Action::kProtocol:
      return "protocol";
    case Action::kJunk:
      return "junk";
    case Action::kLongLine:
      return "4k-line";
    case Action::kNoFile:
      return "no-file";
    case Action::kUpload:
      return "upload";
    case Action::kFax:
      return "fax";
    case Action::kDeclinedFax:
      return "declined";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

const char* EndingName(Ending ending) {
  switch (ending) {
    case Ending::kQuit:
      return "Q";
    case Ending::kLogOff:
      return "G";
    case Ending::kHangUp:
      return "hang-up";
    case Ending::kTerm:
      return "SIGTERM";
    case Ending::kHup:
      return "SIGHUP";
    case Ending::kTimeLimit:
      return "time limit";
  }
  return "?";
}

int ExpectedStatus(Ending ending) { return ending == Ending::kLogOff ? 62 : 0; }

}  // namespace telvo::soak
