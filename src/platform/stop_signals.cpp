#include "platform/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace telvo {
namespace {

volatile std::sig_atomic_t stop_requested = 0;
int wake_pipe[2] = {-1, -1};

void OnStopSignal(int) {
  stop_requested = 1;
  const char byte = 1;
  // Nothing can be done about a full pipe: one byte in it is enough.
  [[maybe_unused]] ssize_t ignored = write(wake_pipe[1], &byte, 1);
}

}  // namespace

void StopSignals::Install() {
  if (wake_pipe[0] >= 0) return;
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking wait returns at once with EINTR.
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool StopSignals::Requested() { return stop_requested != 0; }

int StopSignals::WakeFd() { return wake_pipe[0]; }

}  // namespace telvo
