/*
 * Attaches the sysop's terminal to a node's door over its console socket and relays between the
 * two until a detach. RunAttachSession connects, sends an attach request and waits in AwaitAnswer
 * for the door's first message. Only on a kAttached answer does it build a Session, with the
 * descriptor carried by that answer as the shell's terminal. Session::Run puts the terminal into
 * raw mode and the alternate screen, runs Relay over the keyboard, the socket and, while a program
 * runs, the shell terminal, and then restores the terminal. The signal handlers only set two
 * flags, which the loops read between polls.
 */
#include "console_client/attach_session.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/console_address.h"
#include "platform/console_protocol.h"
#include "platform/screen_renderer.h"

namespace telvo {
namespace {

// The alternate screen keeps what the terminal showed before we came.
constexpr std::string_view kOwnScreen = "\x1b[?1049h";
// Undoes kOwnScreen; GiveTerminalBack sends it after the renderer's give-back bytes, in the same
// write.
constexpr std::string_view kOldScreen = "\x1b[?1049l";

// Holds the number of the last quit signal and stays 0 until one arrives. Relay ends the session
// once it is nonzero, and AwaitAnswer then stops retrying an interrupted poll.
volatile sig_atomic_t quit_signal = 0;
// Relay clears this before passing the size on, so a resize that lands during PassWindowSize is
// seen again on the next pass.
volatile sig_atomic_t resized = 0;

void OnQuitSignal(int signal_number) { quit_signal = signal_number; }
void OnResize(int) { resized = 1; }

// Loops because write may take only part of the bytes. A partial write moves the view forward and
// an interrupted one retries; a zero return or any other error drops the rest.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal is gone; nobody is left to show anything to
    }
  }
}

// The action's flags stay zero. An interrupted poll then fails with EINTR, which is how Relay and
// AwaitAnswer get back to look at the flags.
void CatchSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnQuitSignal;
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    sigaction(signal_number, &action, nullptr);
  }
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
  // With SIGPIPE ignored, a write to a closed socket or terminal fails with an error instead of
  // ending the process.
  signal(SIGPIPE, SIG_IGN);
}

// Waits for the door's first word; the door answers when it next looks at
// its keyboard, which a long program (a transfer) can put off.
ReceiveOutcome AwaitAnswer(int socket, ReceivedMessage& answer) {
  // Once the waiting note has been printed the poll has no timeout, so the note appears at most
  // once.
  bool told = false;
  for (;;) {
    pollfd p{socket, POLLIN, 0};
    // A door that is silent for five seconds gets one note after two seconds and is then waited
    // for without limit.
    const int ready = poll(&p, 1, told ? -1 : 2000);
    // A signal that is not a quit signal, such as a resize, only interrupts the wait. After a quit
    // signal the failed poll returns kClosed.
    if (ready < 0 && errno == EINTR && quit_signal == 0) continue;
    if (ready < 0) return ReceiveOutcome::kClosed;
    if (ready == 0) {
      std::fprintf(stderr,
                   "telvo-console: waiting for the door to answer...\n");
      told = true;
      continue;
    }
    // On kNothing the loop polls again; a message or a close is returned to the caller.
    const ReceiveOutcome outcome = ReceiveConsoleMessage(socket, answer);
    if (outcome != ReceiveOutcome::kNothing) return outcome;
  }
}

// Borrows the options and both descriptors and closes neither: RunAttachSession closes the socket
// and the shell terminal after Run returns.
class Session {
 public:
  Session(const AttachOptions& options, int socket, int shell_terminal)
      : options_(options), socket_(socket), shell_terminal_(shell_terminal) {}

  // Runs until a detach; returns what to tell the sysop afterwards.
  std::string Run() {
    // GiveTerminalBack follows every return from Relay, so the sysop's modes and screen come back
    // whether the call ended, the door refused or the sysop detached.
    TakeTerminal();
    std::string farewell = Relay();
    GiveTerminalBack();
    return farewell;
  }

 private:
  void TakeTerminal() {
    // When tcgetattr fails, for example because input is not a terminal, nothing is made raw and
    // nothing is restored later.
    has_modes_ = tcgetattr(options_.terminal_in, &saved_modes_) == 0;
    if (has_modes_) {
      termios raw = saved_modes_;
      cfmakeraw(&raw);
      // TCSAFLUSH discards keys typed before the switch, so nothing typed in cooked mode reaches
      // the door.
      tcsetattr(options_.terminal_in, TCSAFLUSH, &raw);
    }
    WriteAll(options_.terminal_out, kOwnScreen);
    PassWindowSize();
  }

  void GiveTerminalBack() {
    std::string bytes(ScreenRenderer::kGiveBack);
    bytes += kOldScreen;
    WriteAll(options_.terminal_out, bytes);
    if (has_modes_) tcsetattr(options_.terminal_in, TCSAFLUSH, &saved_modes_);
  }

  // The shell's terminal takes the size of the sysop's.
  void PassWindowSize() {
    // A negative shell_terminal_ means the door handed over no terminal, and then no size is
    // passed.
    winsize size{};
    if (shell_terminal_ >= 0 &&
        ioctl(options_.terminal_out, TIOCGWINSZ, &size) == 0) {
      ioctl(shell_terminal_, TIOCSWINSZ, &size);
    }
  }

  // Polls the keyboard, the door socket and, only while program_running_ is set, the shell
  // terminal; poll ignores a -1 descriptor, so the third slot is off otherwise. Door messages are
  // handled before program output and keys, so a kProgramEnded drains the program and clears the
  // flag before that pass's keys are routed.
  std::string Relay() {
    for (;;) {
      if (quit_signal != 0) return "detached";
      if (resized != 0) {
        resized = 0;
        PassWindowSize();
      }
      pollfd fds[3] = {{options_.terminal_in, POLLIN, 0},
                       {socket_, POLLIN, 0},
                       {program_running_ ? shell_terminal_ : -1, POLLIN, 0}};
      if (poll(fds, 3, -1) < 0) continue;  // a signal: looked at above
      if (fds[1].revents != 0) {
        std::string farewell;
        if (!FromDoor(farewell)) return farewell;
      }
      // FromProgram reads only while POLLIN is set and returns at once otherwise.
      if (fds[2].revents != 0) FromProgram();
      if (fds[0].revents != 0 && !FromKeyboard()) return "detached";
    }
  }

  // False when the session is over, with the reason in farewell.
  bool FromDoor(std::string& farewell) {
    for (;;) {
      ReceivedMessage message;
      switch (ReceiveConsoleMessage(socket_, message)) {
        case ReceiveOutcome::kNothing:
          return true;
        case ReceiveOutcome::kClosed:
          farewell = "the call on this node has ended";
          return false;
        case ReceiveOutcome::kMessage:
          break;
      }
      // Descriptors that arrive with these messages are not kept; only the one in the attach
      // answer is used.
      if (message.fd >= 0) close(message.fd);
      switch (message.kind) {
        case ConsoleMessage::kScreen:
          WriteAll(options_.terminal_out, message.body);
          break;
        case ConsoleMessage::kProgramStarts:
          // A program counts as running only when there is a shell terminal to read it from;
          // without one, keys keep going to the door.
          program_running_ = shell_terminal_ >= 0;
          break;
        case ConsoleMessage::kProgramEnded:
          // The program's last words may still be on their way.
          if (program_running_) FromProgram();
          program_running_ = false;
          break;
        case ConsoleMessage::kRefused:
          farewell = "detached: " + message.body;
          return false;
        // Any other kind, such as a late kBusy or kAttached, is ignored.
        default:
          break;
      }
    }
  }

  // A zero-timeout poll before each read keeps FromProgram from blocking. It copies output to the
  // sysop's screen while some is waiting and returns when none is, on an error or at end of file.
  void FromProgram() {
    char buffer[4096];
    for (;;) {
      pollfd p{shell_terminal_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
      const ssize_t n = read(shell_terminal_, buffer, sizeof buffer);
      if (n <= 0) return;
      WriteAll(options_.terminal_out,
               std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }

  // False on Ctrl-] or when the terminal is gone.
  bool FromKeyboard() {
    char buffer[1024];
    const ssize_t n = read(options_.terminal_in, buffer, sizeof buffer);
    // EINTR and EAGAIN are passing states. Zero bytes or any other error means the terminal is
    // gone.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    std::string_view keys(buffer, static_cast<std::size_t>(n));
    // Only keys before the first Ctrl-] are passed on, and the key and anything after it in the
    // same read are dropped. For a, b, Ctrl-], c in one read, "ab" is sent and the session
    // detaches.
    const std::size_t detach = keys.find(kDetachKey);
    const std::string_view before = keys.substr(0, detach);
    if (!before.empty()) {
      if (program_running_) {
        // While a program runs, keys go straight to its terminal instead of through the door, and
        // a failed write there does not end the session.
        WriteAll(shell_terminal_, before);
      } else if (SendConsoleMessage(socket_, ConsoleMessage::kKeys, before, -1,
                                    true) == SendOutcome::kGone) {
        return false;
      }
    }
    return detach == std::string_view::npos;
  }

  const AttachOptions& options_;
  int socket_;
  int shell_terminal_;
  bool program_running_ = false;
  bool has_modes_ = false;
  termios saved_modes_{};
};

}  // namespace

// Signals are caught before connecting, so a quit signal during the wait for an answer ends that
// wait.
int RunAttachSession(const AttachOptions& options) {
  CatchSignals();
  const int socket = ConnectToConsole(options.socket_path);
  if (socket < 0) {
    std::fprintf(stderr, "telvo-console: %s: no door answers there (%s)\n",
                 options.socket_path.c_str(), std::strerror(errno));
    return 1;
  }
  // The body "take" asks the door to push out whoever is attached; the outcome of this send is not
  // checked.
  SendConsoleMessage(socket, ConsoleMessage::kAttach,
                     options.take ? "take" : "", -1, true);
  ReceivedMessage answer;
  const ReceiveOutcome outcome = AwaitAnswer(socket, answer);
  int status = 1;
  if (outcome != ReceiveOutcome::kMessage) {
    std::fprintf(stderr, "telvo-console: the door hung up without a word\n");
  } else if (answer.kind == ConsoleMessage::kBusy) {
    // The body is the holder, a tab and the time since when. Without a tab the time prints as "?",
    // and for "ann\t10:04" the message names ann since 10:04.
    const std::size_t tab = answer.body.find('\t');
    std::fprintf(
        stderr,
        "telvo-console: %s is attached to this node since %s; "
        "--take detaches them\n",
        answer.body.substr(0, tab).c_str(),
        tab == std::string::npos ? "?" : answer.body.substr(tab + 1).c_str());
    status = 2;
  } else if (answer.kind == ConsoleMessage::kRefused) {
    std::fprintf(stderr, "telvo-console: refused: %s\n", answer.body.c_str());
  } else if (answer.kind == ConsoleMessage::kAttached) {
    // The answer's descriptor becomes the shell terminal. It may be -1, and then every key goes to
    // the door.
    Session session(options, socket, answer.fd);
    const std::string farewell = session.Run();
    std::fprintf(stderr, "telvo-console: %s\n", farewell.c_str());
    status = 0;
  }
  if (answer.fd >= 0) close(answer.fd);
  close(socket);
  return status;
}

}  // namespace telvo
