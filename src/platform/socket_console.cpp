/*
 * Serves the door's screen model over a Unix socket to at most one attached sysop, and presents an
 * epoll descriptor as the door's key descriptor. Accepted connections wait as greeters until they
 * send an attach request. ReadKey calls Serve, which accepts peers, settles greeters, reads the
 * sysop's keys, repaints a sysop who fell behind and refreshes the status file. Each screen call
 * updates the model and then Render, which sends only what changed. When the socket is full,
 * updates are dropped, EPOLLOUT is watched, and CatchUp repaints the whole screen. Suspend and
 * Resume hand the screen to a program on the sysop's shell pty and take it back.
 */
#include "platform/socket_console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/console_protocol.h"

namespace telvo {
namespace {

// Once this many greeters are waiting, each new connection pushes out the oldest one, so a ninth
// greeter closes the first.
constexpr std::size_t kMaxGreeters = 8;
// Caps how many messages one Serve reads from the sysop, so a flood of keys cannot hold ReadKey;
// the rest stay queued and keep the epoll descriptor readable for the next call.
constexpr int kMaxMessagesPerRead = 16;
// Minimum gap between two status-file refreshes; see PublishStatus for a worked case.
constexpr std::int64_t kStatusEveryMillis = 1000;
// How long a message that must arrive (a program taking the terminal) may
// wait for room before the sysop is let go instead.
constexpr int kControlStallMillis = 1000;

// A pty for the sysop's shell: the master goes to telvo-console, which relays
// it to the sysop's terminal; the shell gets the slave as a terminal of its
// own, job control included. False when the machine has none to give.
bool OpenShellTerminal(int& master, int& slave) {
  // O_NOCTTY keeps the pty from becoming the door's controlling terminal; the sysop gets the
  // master and the door keeps the slave.
  master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  const char* name = nullptr;
  if (grantpt(master) == 0 && unlockpt(master) == 0 &&
      (name = ptsname(master)) != nullptr) {
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) return true;
  }
  // On any failure only the master is cleaned up; slave keeps whatever the caller passed, which
  // Attach sets to -1.
  close(master);
  master = -1;
  return false;
}

// True only if poll reports POLLOUT within wait_ms; 0 checks without waiting, and a timeout or
// error gives false.
bool HasRoom(int fd, int wait_ms) {
  pollfd p{fd, POLLOUT, 0};
  return poll(&p, 1, wait_ms) > 0 && (p.revents & POLLOUT);
}

// Where a screen update may be cut: before an escape sequence, so that a
// piece that goes out alone never ends inside one.
std::size_t CutBefore(std::string_view bytes, std::size_t limit) {
  // rfind looks at positions up to and including limit. For "abc\x1b[0mxyz" with limit 6, the
  // escape at 3 gives a piece "abc", and the next call starts at the escape. An escape at position
  // 0 would give an empty piece and a Send loop that never advances, so the cut then falls at
  // limit.
  if (bytes.size() <= limit) return bytes.size();
  const std::size_t escape = bytes.rfind('\x1b', limit);
  return escape != std::string_view::npos && escape > 0 ? escape : limit;
}

}  // namespace

SocketConsole::SocketConsole(std::unique_ptr<ConsoleListener> listener,
                             Clock& clock, NodeStatusSource status)
    : clock_(clock),
      listener_(std::move(listener)),
      status_(std::move(status)) {
  // The listening socket is registered first, so a new connection makes KeyFd readable and wakes
  // the door's wait.
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listener_->fd();
  epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listener_->fd(), &event);
  // Publishing here means the status file exists before the first key read; the first call always
  // writes because published_at_ starts at -1.
  PublishStatus();
}

SocketConsole::~SocketConsole() {
  // An empty reason sends no refusal; the sysop sees only the connection close.
  Detach("");
  for (const Greeter& greeter : greeters_) close(greeter.fd);
  if (epoll_fd_ >= 0) close(epoll_fd_);
}

// Every screen call below follows this shape: update the model, then let Render decide whether
// anything goes out.
void SocketConsole::Write(std::string_view bytes) {
  model_.Write(bytes);
  Render();
}

void SocketConsole::PutGlyphs(int row, int col, std::string_view bytes,
                              Attribute attr) {
  model_.PutGlyphs(row, col, bytes, attr);
  Render();
}

void SocketConsole::MoveCursor(int row, int col) {
  model_.MoveCursor(row, col);
  Render();
}

void SocketConsole::ShowCursor(bool visible) {
  model_.SetCursorVisible(visible);
  Render();
}

void SocketConsole::Bell() {
  model_.RingBell();
  Render();
}

void SocketConsole::SetVisible(bool visible) {
  // A repeated value does nothing. Turning the display off sends nothing here; later Renders pass
  // visible_ on to the renderer.
  if (visible == visible_) return;
  visible_ = visible;
  // A sysop who is behind is repainted later by CatchUp, which honours visible_, so no repaint is
  // needed here.
  if (!visible_ || !Attached() || suspended_ || watcher_.behind) return;
  out_.clear();
  renderer_.Repaint(model_, true, out_);
  Send(out_);
}

std::string SocketConsole::ReadKey() {
  // While suspended the socket is not served, so keys the sysop sends stay queued in it until
  // Resume.
  if (!suspended_) Serve();
  // Passing the current time lets the decoder time out an incomplete sequence.
  return keys_.NextKey(clock_.SteadyMillis());
}

int SocketConsole::KeyDeadlineMillis() const {
  // 0 when a key is ready and -1 when nothing is pending; otherwise the remaining time, clamped at
  // 0. A deadline of 1500 at time 1200 gives 300, and at 1600 it gives 0.
  if (keys_.HasKey()) return 0;
  const std::int64_t deadline = keys_.PendingDeadline();
  if (deadline < 0) return -1;
  return static_cast<int>(
      std::max<std::int64_t>(0, deadline - clock_.SteadyMillis()));
}

void SocketConsole::Suspend() {
  if (suspended_) return;
  // Set even with nobody attached, so Serve stops until Resume.
  suspended_ = true;
  if (!Attached()) return;
  out_.clear();
  renderer_.GiveBack(model_, out_);
  Send(out_);
  // Sent after the give-back screen so the sysop restores their terminal before the program
  // starts; SendControl may detach.
  SendControl(ConsoleMessage::kProgramStarts);
}

void SocketConsole::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  if (!Attached()) return;
  // Whatever the sysop typed for the program and it left unread is not the
  // door's.
  tcflush(watcher_.shell_terminal, TCIOFLUSH);
  SendControl(ConsoleMessage::kProgramEnded);
  // SendControl may have detached the sysop.
  if (!Attached()) return;
  // TakeOver repaints the whole screen anyway, so a pending catch-up is dropped along with the
  // EPOLLOUT watch.
  watcher_.behind = false;
  WatchForRoom(false);
  out_.clear();
  renderer_.TakeOver(model_, visible_, out_);
  Send(out_);
}

void SocketConsole::Serve() {
  AcceptPeers();
  // The index advances only when a greeter stays, because erase shifts the following entries down.
  for (std::size_t i = 0; i < greeters_.size();) {
    // Copied, because the erase below invalidates the reference.
    const Greeter greeter = greeters_[i];
    ReceivedMessage message;
    const ReceiveOutcome outcome = ReceiveConsoleMessage(greeter.fd, message);
    // A descriptor passed by a greeter is never used, so it is closed at once.
    if (message.fd >= 0) close(message.fd);
    if (outcome == ReceiveOutcome::kNothing) {
      ++i;
      continue;
    }
    // Any outcome other than kNothing ends the greeting. Attach takes over the descriptor, and
    // every other case closes it.
    greeters_.erase(greeters_.begin() + static_cast<std::ptrdiff_t>(i));
    if (outcome == ReceiveOutcome::kMessage &&
        message.kind == ConsoleMessage::kAttach) {
      Attach(greeter.fd, greeter.uid, message.body == "take");
    } else {
      Forget(greeter.fd);
    }
  }
  ReadWatcher();
  // A drained socket wakes the wait through EPOLLOUT; this is where the repaint happens.
  if (Attached() && watcher_.behind) CatchUp();
  PublishStatus();
}

void SocketConsole::AcceptPeers() {
  // Accepts every pending connection, not just one.
  while (std::optional<ConsoleListener::Peer> peer = listener_->Accept()) {
    if (greeters_.size() >= kMaxGreeters) {
      Forget(greeters_.front().fd);
      greeters_.erase(greeters_.begin());
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = peer->fd;
    epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, peer->fd, &event);
    greeters_.push_back(Greeter{peer->fd, peer->uid});
  }
}

void SocketConsole::Attach(int fd, uid_t uid, bool take) {
  if (Attached()) {
    // Without "take", the newcomer gets kBusy with user and since joined by a tab, and is closed.
    if (!take) {
      SendConsoleMessage(fd, ConsoleMessage::kBusy,
                         watcher_.user + '\t' + watcher_.since);
      Forget(fd);
      return;
    }
    // The old sysop gets kRefused naming the user taking over.
    Detach("taken over by " + UserName(uid));
  }
  int master = -1, slave = -1;
  // If no pty can be had, master and slave stay -1, the attach still goes on, and TerminalFd
  // reports -1.
  OpenShellTerminal(master, slave);
  const SendOutcome told =
      SendConsoleMessage(fd, ConsoleMessage::kAttached, "", master);
  // The door's copy of the master is closed whether or not the send worked.
  if (master >= 0) close(master);
  // A newcomer who cannot even be told they are attached is dropped, along with their pty.
  if (told != SendOutcome::kSent) {
    if (slave >= 0) close(slave);
    Forget(fd);
    return;
  }
  const LocalTime now = clock_.Now();
  // The format gives "YYYY-MM-DD HH:MM"; 32 bytes hold it for normal field values.
  char since[32];
  std::snprintf(since, sizeof since, "%04d-%02d-%02d %02d:%02d", now.year,
                now.month, now.day, now.hour, now.minute);
  // A fresh Watcher also resets behind to false.
  watcher_ = Watcher{
      .fd = fd, .user = UserName(uid), .since = since, .shell_terminal = slave};
  out_.clear();
  renderer_.TakeOver(model_, visible_, out_);
  Send(out_);
}

void SocketConsole::Detach(std::string_view reason) {
  if (!Attached()) return;
  if (!reason.empty()) {
    SendConsoleMessage(watcher_.fd, ConsoleMessage::kRefused, reason);
  }
  Forget(watcher_.fd);
  // Closing the slave takes the shell's terminal away from the door.
  if (watcher_.shell_terminal >= 0) close(watcher_.shell_terminal);
  // fd returns to -1, so Attached becomes false.
  watcher_ = Watcher{};
}

void SocketConsole::ReadWatcher() {
  // Attached is checked on each pass, since a closed connection detaches partway through.
  for (int i = 0; i < kMaxMessagesPerRead && Attached(); ++i) {
    ReceivedMessage message;
    const ReceiveOutcome outcome = ReceiveConsoleMessage(watcher_.fd, message);
    if (message.fd >= 0) close(message.fd);
    if (outcome == ReceiveOutcome::kNothing) return;
    if (outcome == ReceiveOutcome::kClosed) {
      Detach("");
      return;
    }
    // Message kinds other than kKeys are read and ignored.
    if (message.kind == ConsoleMessage::kKeys) {
      keys_.Feed(message.body, clock_.SteadyMillis());
    }
  }
}

void SocketConsole::CatchUp() {
  // A zero wait: if the socket is still full, the console stays behind with EPOLLOUT still
  // watched.
  if (!HasRoom(watcher_.fd, 0)) return;
  watcher_.behind = false;
  WatchForRoom(false);
  out_.clear();
  if (visible_) {
    renderer_.Repaint(model_, true, out_);
  } else {
    // With the display off the screen stays blank, as it was left.
    renderer_.Discard(model_);
    out_ = "\x1b[0m\x1b[2J";
  }
  Send(out_);
}

void SocketConsole::Render() {
  // Catching up here lets the first update after a drain repaint at once, without waiting for
  // ReadKey.
  if (Attached() && watcher_.behind && !suspended_) CatchUp();
  if (!Attached() || suspended_ || watcher_.behind) {
    // Discarding keeps changes from piling up in the renderer; a later repaint from the model
    // covers them.
    renderer_.Discard(model_);
    return;
  }
  out_.clear();
  renderer_.Render(model_, visible_, out_);
  Send(out_);
}

void SocketConsole::Send(std::string_view bytes) {
  while (!bytes.empty() && Attached() && !watcher_.behind) {
    // Pieces are cut at kMaxConsoleMessage, before an escape sequence where possible.
    const std::size_t piece = CutBefore(bytes, kMaxConsoleMessage);
    switch (SendConsoleMessage(watcher_.fd, ConsoleMessage::kScreen,
                               bytes.substr(0, piece))) {
      case SendOutcome::kSent:
        bytes.remove_prefix(piece);
        break;
      case SendOutcome::kFull:
        // The rest of the bytes are dropped on purpose; CatchUp's full repaint replaces them.
        watcher_.behind = true;
        WatchForRoom(true);
        return;
      case SendOutcome::kGone:
        Detach("");
        return;
    }
  }
}

void SocketConsole::SendControl(ConsoleMessage kind) {
  SendOutcome outcome = SendConsoleMessage(watcher_.fd, kind, "");
  // A control message gets one retry after waiting up to kControlStallMillis for room; if it still
  // fails, the sysop is let go.
  if (outcome == SendOutcome::kFull &&
      HasRoom(watcher_.fd, kControlStallMillis))
    outcome = SendConsoleMessage(watcher_.fd, kind, "");
  if (outcome != SendOutcome::kSent) Detach("");
}

void SocketConsole::WatchForRoom(bool room) {
  epoll_event event{};
  // Without an edge trigger, a writable socket would wake every wait, so EPOLLOUT is watched only
  // while behind.
  event.events = room ? EPOLLIN | EPOLLOUT : EPOLLIN;
  event.data.fd = watcher_.fd;
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, watcher_.fd, &event);
}

void SocketConsole::Forget(int fd) {
  // Removed from epoll before the descriptor is closed and its number can be reused.
  epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
  close(fd);
}

void SocketConsole::PublishStatus() {
  const std::int64_t now = clock_.SteadyMillis();
  // With a publish at 1000, a call at 1999 returns early and one at 2000 goes on.
  if (published_at_ >= 0 && now - published_at_ < kStatusEveryMillis) return;
  published_at_ = now;
  // With no status source, a default NodeStatus is formatted.
  const std::string text = FormatNodeStatus(status_ ? status_() : NodeStatus{});
  // Unchanged text is not rewritten, but published_at_ has already moved, so the next check comes
  // a second later.
  if (text == published_) return;
  // Replaced in one step, so a listing never reads half a line.
  const std::string path = listener_->StatusPath();
  const std::string temporary = path + ".new";
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // A short write counts as failure.
  const bool written =
      write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (written && rename(temporary.c_str(), path.c_str()) == 0) {
    published_ = text;
  } else {
    // On failure published_ keeps its old text, so a later refresh tries again.
    unlink(temporary.c_str());
  }
}

}  // namespace telvo
