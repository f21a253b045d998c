/*
 * Turns a node directory into its console socket path and opens a sequenced-packet connection
 * there.
 */
#include "platform/console_address.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/console_protocol.h"

namespace telvo {

std::string ConsoleSocketFor(const std::string& node_dir_or_socket) {
  struct stat found;
  // Only an existing directory gets the socket name appended; anything else is returned unchanged.
  if (stat(node_dir_or_socket.c_str(), &found) == 0 && S_ISDIR(found.st_mode)) {
    return node_dir_or_socket + "/" + std::string(kConsoleSocketName);
  }
  return node_dir_or_socket;
}

int ConnectToConsole(const std::string& socket_path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating NUL must both fit in sun_path.
  if (socket_path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address),
              sizeof address) != 0) {
    // close may change errno, so the connect error is restored for the caller.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace telvo
