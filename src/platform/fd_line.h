#pragma once
// The caller's line on descriptors the board handed down: stdin and stdout
// ("stdio") or one descriptor ("fd:N"), a connected socket or a terminal. The
// descriptors belong to the board: Close gives them back open and, for a
// terminal, in exactly the mode they were found in.

#include <termios.h>

#include <vector>

#include "platform/posix_line.h"

namespace telvo {

class FdLine : public PosixLine {
 public:
  FdLine(int read_fd, int write_fd);
  ~FdLine() override;

  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  // Raw mode on whichever of the descriptors is a terminal.
  void Open() override;
  // Restores the terminal modes found by Open; never closes a descriptor.
  void Close() override;
  // false hangs up: a socket is shut down, anything else only counts as hung
  // up from now on. true cannot call the caller back and changes nothing.
  void SetDtr(bool raised) override;
  // Never: the descriptors stay the board's, and a reset would only put a
  // terminal back in the board's modes for its wait.
  bool ReopensWhenIdle() const override { return false; }

  int read_fd() const { return in_fd_; }
  int write_fd() const { return out_fd_; }

 private:
  struct SavedMode {
    int fd;
    termios mode;
  };

  int in_fd_;
  int out_fd_;
  std::vector<SavedMode> saved_modes_;
};

}  // namespace telvo
