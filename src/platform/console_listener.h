#pragma once
// The listening end of a node's console socket. Only the door's own user and
// root may attach: the socket file is made with mode 0600, and since a mode is
// easily widened by hand, every peer's credentials are checked as well. The
// file (and the status file beside it) goes when the listener does.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace telvo {

class ConsoleListener {
 public:
  // Listens on path. A socket file that nobody listens on any more (a door
  // that was killed) is replaced; a live one is left alone. Null, with the
  // reason in error, when the socket cannot be had.
  static std::unique_ptr<ConsoleListener> Open(const std::string& path,
                                               std::string& error);
  ~ConsoleListener();
  ConsoleListener(const ConsoleListener&) = delete;
  ConsoleListener& operator=(const ConsoleListener&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  std::string StatusPath() const;

  struct Peer {
    int fd;  // non-blocking, close-on-exec; the caller's to close
    uid_t uid;
  };
  // The next waiting connection of an allowed user, or nothing when none
  // waits. Anyone else is told so and let go.
  std::optional<Peer> Accept();

 private:
  ConsoleListener(int fd, std::string path, dev_t device, ino_t inode)
      : fd_(fd), path_(std::move(path)), device_(device), inode_(inode) {}

  int fd_;
  std::string path_;
  // The file as bound, so that only our own socket file is ever removed.
  dev_t device_;
  ino_t inode_;
};

// The login name of a user, or the number when it has none.
std::string UserName(uid_t uid);

// Whether a user may attach to a console of a door run by door_uid.
bool MayAttach(uid_t peer_uid, uid_t door_uid);

}  // namespace telvo
