#pragma once
// telvo-console attached to a node: the terminal it runs in becomes the
// node's console. Raw mode on the terminal, the door's screen out and the
// sysop's keys in, until Ctrl-] or the terminal closing detaches; then the
// terminal is given back as it was, its old screen included.

#include <string>

namespace telvo {

struct AttachOptions {
  std::string socket_path;
  bool take = false;  // detach whoever is attached instead of giving way
  int terminal_in = 0;
  int terminal_out = 1;
};

inline constexpr char kDetachKey = 0x1d;  // Ctrl-]

// Returns the program's exit status: 0 after a detach or the end of the
// call, 1 when the door could not be reached or refused, 2 when somebody
// else is attached.
int RunAttachSession(const AttachOptions& options);

}  // namespace telvo
