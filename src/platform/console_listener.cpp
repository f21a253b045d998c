/*
 * Opens a node's console socket, replacing a socket file that no door listens on any more, and
 * admits only the door's own user or root. Open binds under a restrictive umask and records the
 * file's device and inode. The destructor compares them so that it removes only the file it bound.
 */
#include "platform/console_listener.h"

#include <errno.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/console_protocol.h"

namespace telvo {
namespace {

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // An empty path, or one that leaves no room for the terminating NUL, is rejected.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Whether a door still listens on the socket file at path.
bool SomeoneListens(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  // A successful connect means a live listener; a refused one means the file is left over.
  const bool live = connect(probe, reinterpret_cast<const sockaddr*>(&address),
                            sizeof address) == 0;
  close(probe);
  return live;
}

}  // namespace

std::string UserName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry != nullptr ? entry->pw_name : std::to_string(uid);
}

bool MayAttach(uid_t peer_uid, uid_t door_uid) {
  return peer_uid == door_uid || peer_uid == 0;
}

std::unique_ptr<ConsoleListener> ConsoleListener::Open(const std::string& path,
                                                       std::string& error) {
  sockaddr_un address;
  if (!FillAddress(path, address)) {
    error = path + ": no usable socket path (too long?)";
    return nullptr;
  }
  struct stat found;
  // lstat rather than stat, so a symlink at the path counts as no socket and is refused.
  if (lstat(path.c_str(), &found) == 0) {
    if (!S_ISSOCK(found.st_mode)) {
      error = path + ": exists and is no socket";
      return nullptr;
    }
    if (SomeoneListens(address)) {
      error = path + ": another door is listening there";
      return nullptr;
    }
    unlink(path.c_str());
  }

  const int fd =
      socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return nullptr;
  }
  // The file is born 0600: no moment in which another user could connect.
  const mode_t old_mask = umask(0177);
  const int bound =
      bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // bind's errno is saved apart because the listen and stat after it can overwrite errno; the
  // message names whichever step failed first.
  const int bind_errno = errno;
  umask(old_mask);
  struct stat made;
  if (bound != 0 || listen(fd, 4) != 0 || stat(path.c_str(), &made) != 0) {
    error = path + ": " + std::strerror(bound != 0 ? bind_errno : errno);
    // The file is removed only when bind made it.
    if (bound == 0) unlink(path.c_str());
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<ConsoleListener>(
      new ConsoleListener(fd, path, made.st_dev, made.st_ino));
}

ConsoleListener::~ConsoleListener() {
  close(fd_);
  struct stat now;
  // Another door may have replaced the file since; matching device and inode leave its socket
  // alone.
  if (lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ &&
      now.st_ino == inode_) {
    unlink(path_.c_str());
  }
  unlink(StatusPath().c_str());
}

std::string ConsoleListener::StatusPath() const {
  return path_ + std::string(kConsoleStatusSuffix);
}

std::optional<ConsoleListener::Peer> ConsoleListener::Accept() {
  for (;;) {
    const int peer =
        accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) {
      // Interrupted or aborted connections are skipped; EAGAIN on the non-blocking socket ends the
      // loop with nothing.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return std::nullopt;
    }
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The peer's user comes from kernel credentials, not from anything it sends; unreadable
    // credentials mean refusal.
    if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
        MayAttach(credentials.uid, geteuid())) {
      return Peer{peer, credentials.uid};
    }
    SendConsoleMessage(peer, ConsoleMessage::kRefused,
                       "this node's console belongs to " + UserName(geteuid()));
    close(peer);
  }
}

}  // namespace telvo
