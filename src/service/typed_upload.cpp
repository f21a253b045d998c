#include "service/typed_upload.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/text_file.h"
#include "framework/carrier_lost.h"
#include "framework/clock_seconds.h"
#include "framework/get_input.h"
#include "framework/input_wait.h"
#include "framework/pauses.h"
#include "framework/sysop_keys.h"
#include "screen/markup.h"
#include "screen/status_line.h"
#include "service/page_count.h"
#include "service/text_capture.h"

namespace telvo {
namespace {

constexpr std::int32_t kSecondsPerDay = 86400;
constexpr std::int32_t kStatusRefreshSeconds = 30;
constexpr std::int64_t kPassMillis = 1000;
// Bytes taken in one pass at most, so that an endless stream still lets the
// call's limits be checked.
constexpr std::size_t kBytesPerPass = 64 * 1024;
// After an abandoned or overlong paste, the line must have been quiet this
// long before the caller gets the menu again.
constexpr std::int64_t kQuietMillis = 1000;

// The checks every pass of the input loop makes: the board's stop, the
// carrier, the inactivity and time limits (with the time left refreshed as
// the status line does every 30 seconds).
class CallLimits {
 public:
  explicit CallLimits(Door& door) : door_(door) {}

  void Check() {
    const std::int32_t now = ClockSeconds(door_.call_clock());
    if (now / kStatusRefreshSeconds != last_refresh_) {
      last_refresh_ = now / kStatusRefreshSeconds;
      std::int16_t mode = kStatusTimesOnly;
      ShowStatusLine(door_.display, mode);
    }
    if (door_.stop_requested()) CarrierLost(door_);
    Line* line = door_.display.RemoteLine();
    if (line != nullptr && line->NoCarrier()) CarrierLost(door_);
    // LastKeyTime 0 is midnight itself, as in GetInput.
    CheckTimeLimits(
        door_, door_.LastKeyTime == 0 ? kSecondsPerDay : door_.LastKeyTime);
  }

  void MarkActivity() { door_.LastKeyTime = ClockSeconds(door_.call_clock()); }

 private:
  Door& door_;
  std::int32_t last_refresh_ = -1;
};

// The finished lines as the caller sent them, each on a line of its own, in
// one piece per pass: a paste is echoed without a round trip per character.
void EchoLines(Display& display, const std::vector<std::string>& lines,
               std::size_t from) {
  if (from >= lines.size()) return;
  std::string out;
  int rows = 0;
  for (std::size_t i = from; i < lines.size(); ++i) {
    out += lines[i];
    out += kCrLf;
    // A line longer than the screen wraps onto the rows below.
    rows += lines[i].empty()
                ? 1
                : static_cast<int>((lines[i].size() - 1) / kScreenColumns + 1);
  }
  display.SendToCaller(out);
  if (display.LocalDisplayOn()) display.console.Write(out);
  display.CurRow =
      static_cast<std::int16_t>(std::min(display.CurRow + rows, kWorkAreaRows));
  display.CurCol = 1;
}

CaptureState Capture(Door& door, TextCapture& capture) {
  CallLimits limits(door);
  limits.MarkActivity();
  for (;;) {
    limits.Check();
    const std::size_t echoed = capture.lines().size();
    Line* line = door.display.RemoteLine();
    std::size_t taken = 0;
    while (line != nullptr && taken < kBytesPerPass &&
           capture.state() == CaptureState::kTaking && line->DataReady()) {
      capture.Take(line->GetByte());
      ++taken;
    }
    // The sysop may type for the caller, as at any prompt; the extended
    // keys stay the sysop's hotkeys.
    std::string key;
    if (capture.state() == CaptureState::kTaking)
      key = door.console().ReadKey();
    if (taken > 0 || !key.empty()) limits.MarkActivity();
    if (key.size() == 1) {
      capture.Take(static_cast<std::uint8_t>(key[0]));
    } else if (!key.empty()) {
      OfferSysopKey(door, KeyCode(key));
    }
    EchoLines(door.display, capture.lines(), echoed);
    if (capture.state() != CaptureState::kTaking) return capture.state();
    WaitForCallerOrSysop(door, kPassMillis);
  }
}

// What is still coming after an abandoned or overlong paste is the rest of
// it, not keys for the menu: it is read and dropped until the line is quiet.
void DiscardRestOfPaste(Door& door) {
  Line* line = door.display.RemoteLine();
  if (line == nullptr) return;
  CallLimits limits(door);
  Clock& clock = door.clock();
  std::int64_t quiet_since = clock.SteadyMillis();
  for (;;) {
    limits.Check();
    std::size_t taken = 0;
    while (taken < kBytesPerPass && line->DataReady()) {
      line->GetByte();
      ++taken;
    }
    if (taken > 0) {
      limits.MarkActivity();
      quiet_since = clock.SteadyMillis();
    }
    const std::int64_t quiet = clock.SteadyMillis() - quiet_since;
    if (quiet >= kQuietMillis) return;
    WaitForCallerOrSysop(door, kQuietMillis - quiet);
  }
}

void Say(Display& display, std::string_view text, std::int16_t fg) {
  PrintMarkup(display, text, {.fg = fg, .newline = true});
}

std::string Plural(std::int64_t count, std::string_view what) {
  return std::to_string(count) + " " + std::string(what) +
         (count == 1 ? "" : "s");
}

}  // namespace

void UploadTypedText(Door& door, const std::string& file_name) {
  Display& display = door.display;
  Say(display,
      "Paste or type your text now. End it with a line holding only a full "
      "stop",
      11);
  Say(display,
      "(.) or with Ctrl-Z. Ctrl-C, or ESC on a line of its own, abandons the "
      "upload.",
      11);
  Say(display,
      "At most " + std::to_string(kMaxCaptureBytes / 1024) + " KiB or " +
          std::to_string(kMaxCaptureLines) + " lines of text (up to " +
          Plural(PageCount(kMaxCaptureBytes), "fax page") + ").",
      10);
  NewLines(display, 1);

  TextCapture capture;
  const CaptureState ending = Capture(door, capture);
  if (ending == CaptureState::kEnded) {
    // Whatever came behind the end mark in the same burst is no answer to
    // the prompts that follow.
    if (Line* line = door.display.RemoteLine()) line->Flush();
  } else {
    DiscardRestOfPaste(door);
  }

  NewLines(display, 1);
  switch (ending) {
    case CaptureState::kAbandoned:
      Say(display, "Upload abandoned: nothing was kept.", 12);
      break;
    case CaptureState::kTooLong:
      Say(display,
          "The text is longer than " + std::to_string(kMaxCaptureBytes / 1024) +
              " KiB or " + std::to_string(kMaxCaptureLines) +
              " lines: nothing was kept.",
          12);
      break;
    case CaptureState::kEnded:
    case CaptureState::kTaking:
      if (capture.lines().empty()) {
        Say(display, "No text came: nothing was kept.", 12);
        break;
      }
      // Whole or not at all, as every upload; but not forced to the disk,
      // as a transfer program does not force its upload either: the file is
      // faxed and deleted before the caller leaves.
      WriteTextFile(file_name, capture.lines(), Durability::kForThisCall);
      const auto bytes = static_cast<std::int64_t>(capture.FileBytes());
      Say(display,
          file_name + " received: " + Plural(bytes, "byte") + ", " +
              Plural(PageCount(bytes), "fax page") + ".",
          14);
      break;
  }
  PauseForEnter(door);
}

}  // namespace telvo
