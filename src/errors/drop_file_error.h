#pragma once
// A drop file too short to be one is not a run-time error: the framework shows
// "Error reading " and the path on the local screen, sounds the speaker and
// pauses (a local key cuts the pause short) before the call ends with status 0.
// Readers only throw it. Like DoorEnd it is not a std::exception, so that no
// handler for ordinary failures takes it for one.

#include <string>

namespace telvo {

struct DropFileTooShort {
  std::string path;   // as configured, for the message
  int pause_seconds;  // how long the message stays before the call ends
  // Some families show the message in a colour of their own (on black);
  // -1 keeps the screen's colour.
  int colour = -1;
};

// A drop file that hands the door a kind of connection it cannot take (a
// serial port it would have to drive itself) is a configuration error: the
// framework names the kind and the kinds it can take, and the call ends with
// status 0.
struct UnsupportedCommType {
  std::string comm_type;  // as the drop file names it
  std::string supported;  // "local, stdio or socket"
};

}  // namespace telvo
