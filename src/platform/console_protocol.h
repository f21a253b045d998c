#pragma once
// What the door and telvo-console say to each other on a node's console
// socket. The socket is a Unix sequenced-packet socket, so every message
// arrives whole or not at all: a screen update is never cut in the middle of
// an escape sequence, and a message the door could not send is simply not
// there. A message is one byte of kind and its body; a descriptor may ride
// along with it.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace telvo {

// Beside the node's other files unless TELVO_CONSOLE names a path.
inline constexpr std::string_view kConsoleSocketName = "telvo-console.sock";
// The node's status, for telvo-console --list, lives beside the socket.
inline constexpr std::string_view kConsoleStatusSuffix = ".status";

enum class ConsoleMessage : char {
  // From telvo-console: the first message. Its body is "take" to detach
  // whoever is attached, or empty.
  kAttach = 'A',
  // From telvo-console: bytes the sysop's keyboard sent.
  kKeys = 'K',
  // From the door: attached. Carries the terminal that the sysop shell and
  // the fax program run on (a pty's master side), when there is one.
  kAttached = 'O',
  // From the door: somebody else is attached; body "user<TAB>since".
  kBusy = 'B',
  // From the door: the connection is refused or ended; body is the reason.
  kRefused = 'X',
  // From the door: bytes for the sysop's terminal.
  kScreen = 'D',
  // From the door: a program has the shell terminal until kProgramEnded.
  kProgramStarts = 'S',
  kProgramEnded = 'R',
};

// The largest message either side sends; screen updates are cut to fit.
inline constexpr std::size_t kMaxConsoleMessage = 32 * 1024;

enum class SendOutcome { kSent, kFull, kGone };

// Sends one message, with fd passed along when it is not -1. With wait false
// a full socket gives kFull at once instead of blocking.
SendOutcome SendConsoleMessage(int socket, ConsoleMessage kind,
                               std::string_view body, int fd = -1,
                               bool wait = false);

struct ReceivedMessage {
  ConsoleMessage kind{};
  std::string body;
  int fd = -1;  // a passed descriptor, now the receiver's to close
};

enum class ReceiveOutcome { kMessage, kNothing, kClosed };

// Takes one message without blocking; kClosed when the other side is gone.
ReceiveOutcome ReceiveConsoleMessage(int socket, ReceivedMessage& message);

}  // namespace telvo
