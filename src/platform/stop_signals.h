#pragma once
// SIGTERM and SIGHUP from the board: the call must end as on a lost carrier,
// with the drop file written back. The handler only records the signal and
// wakes any wait through a pipe; the door's input loop does the rest.

namespace telvo {

class StopSignals {
 public:
  // Installs the handlers (once per process).
  static void Install();
  static bool Requested();
  // Readable once a stop was requested; -1 before Install.
  static int WakeFd();
};

}  // namespace telvo
