#pragma once
// A text that the caller types or pastes into the door, taken one byte at a
// time as it arrives on the line. CR, LF and CR LF each end a line; tabs stay;
// other control characters are dropped. The text ends with a line holding only
// a full stop, or with Ctrl-Z; Ctrl-C, or ESC on a line of its own, abandons
// it. A text past the limits is not kept at all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace telvo {

// The size of the file the lines make (CR LF after each), and the lines.
inline constexpr std::size_t kMaxCaptureBytes = 64 * 1024;
inline constexpr std::size_t kMaxCaptureLines = 2000;

enum class CaptureState {
  kTaking,     // waiting for more
  kEnded,      // the end mark came: lines() is the text
  kAbandoned,  // the caller gave up: nothing is kept
  kTooLong,    // past a limit: nothing is kept
};

class TextCapture {
 public:
  // Takes one byte of the caller's. Once the state is no longer kTaking,
  // further bytes change nothing.
  CaptureState Take(std::uint8_t byte);

  CaptureState state() const { return state_; }
  // The finished lines, without line ends.
  const std::vector<std::string>& lines() const { return lines_; }
  // The size of the file the finished lines make, CR LF after each.
  std::size_t FileBytes() const { return file_bytes_; }

 private:
  void FinishLine();
  bool Fits(std::size_t line_length) const;
  void Stop(CaptureState state);

  CaptureState state_ = CaptureState::kTaking;
  std::vector<std::string> lines_;
  std::size_t file_bytes_ = 0;
  std::string current_;
  // Every byte of the line so far but NULs, dropped ones included, and
  // whether the first was ESC: a line of that ESC alone abandons the text.
  std::size_t bytes_in_line_ = 0;
  bool line_starts_with_esc_ = false;
  bool after_cr_ = false;  // a LF right after a CR belongs to that line end
};

}  // namespace telvo
