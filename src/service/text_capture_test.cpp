/*
 * Feeds bytes one at a time to a TextCapture and compares the resulting state, finished lines and
 * file size. The cases cover each line end, dropped control bytes, the lone-full-stop end mark,
 * Ctrl-Z, the two ways to abandon, and the byte and line limits. Further tests check that a
 * finished capture ignores more input and that an endless line stops exactly at the limit.
 */
#include "service/text_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace telvo {
namespace {

using namespace std::literals;
using Lines = std::vector<std::string>;

TextCapture Captured(std::string_view bytes) {
  TextCapture capture;
  // The cast turns chars above 127, such as the code page 437 letters, into 128 to 255 rather than
  // negative values.
  for (char byte : bytes) capture.Take(static_cast<std::uint8_t>(byte));
  return capture;
}

TEST(TextCaptureTest, TakesLinesAsTheCallerSendsThem) {
  const struct {
    const char* what;
    std::string_view bytes;
    CaptureState state;
    Lines lines;
  } cases[] = {
      {"CR, LF and CR LF each end one line",
       "one\rtwo\nthree\r\nfour\n\r.\r",
       CaptureState::kEnded,
       {"one", "two", "three", "four", ""}},
      {"empty lines are kept",
       "a\r\rb\n\n.\n",
       CaptureState::kEnded,
       {"a", "", "b", ""}},
      {"tabs stay, other controls go",
       "x\ty\x01\x7f\x08z\x1b[A\x00\r.\r"sv,
       CaptureState::kEnded,
       {"x\tyz[A"}},
      {"code page 437 letters stay",
       "caf\x82 \x9a\r.\r",
       CaptureState::kEnded,
       {"caf\x82 \x9a"}},
      {"only a lone full stop ends",
       " .\r..\r. \r.\r",
       CaptureState::kEnded,
       {" .", "..", ". "}},
      {"the end mark after a CR LF",
       "a\r\n.\r\nlater\r",
       CaptureState::kEnded,
       {"a"}},
      {"nothing before the end mark", ".\r", CaptureState::kEnded, {}},
      {"Ctrl-Z keeps a cut line",
       "one\rtwo\x1a",
       CaptureState::kEnded,
       {"one", "two"}},
      {"Ctrl-Z on a fresh line",
       "one\r\x1a"
       "after\r",
       CaptureState::kEnded,
       {"one"}},
      {"Ctrl-C abandons", "one\rtw\x03", CaptureState::kAbandoned, {}},
      {"ESC on a line of its own abandons",
       "one\r\x1b\r",
       CaptureState::kAbandoned,
       {}},
      {"ESC alone after a CR NUL",
       "one\r\0\x1b\n"sv,
       CaptureState::kAbandoned,
       {}},
      {"ESC with more on its line is dropped",
       "\x1bx\r \x1b\r\x1b\x1b\r.\r",
       CaptureState::kEnded,
       {"x", " ", ""}},
      {"no end yet", "one\rtwo", CaptureState::kTaking, {"one"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TextCapture capture = Captured(c.bytes);
    EXPECT_EQ(capture.state(), c.state);
    EXPECT_EQ(capture.lines(), c.lines);
    // The expected size is each expected line plus 2 for its CR LF: {"one", "two"} gives 5 + 5 =
    // 10, and no lines give 0.
    std::size_t bytes = 0;
    for (const std::string& line : c.lines) bytes += line.size() + 2;
    EXPECT_EQ(capture.FileBytes(), bytes);
  }
}

TEST(TextCaptureTest, AnEndedOrAbandonedTextTakesNothingMore) {
  // One capture for each finish: the end mark (kEnded), Ctrl-C (kAbandoned) and Ctrl-Z (kEnded).
  for (std::string_view bytes : {"a\r.\r"sv, "a\r\x03"sv, "a\r\x1a"sv}) {
    TextCapture capture = Captured(bytes);
    const CaptureState state = capture.state();
    const Lines lines = capture.lines();
    // These bytes would otherwise end a line, abandon the text or start an ESC line. Each must
    // return the state already reached and leave the lines as they were.
    for (char byte : "more\r\x03\x1b\r"sv) {
      EXPECT_EQ(capture.Take(static_cast<std::uint8_t>(byte)), state);
    }
    EXPECT_EQ(capture.lines(), lines);
  }
}

// 64 KiB as the file is written (CR LF after every line) and 2000 lines; one
// byte or one line more keeps nothing, and the end mark still fits.
TEST(TextCaptureTest, PastTheLimitsNothingIsKept) {
  // 64 * 1024 / 32 - 2 = 2046 bytes per line. With CR LF each line counts 2048, and 32 of them
  // make exactly 65536.
  const std::string full_line(kMaxCaptureBytes / 32 - 2, 'x');  // 32 fill it
  std::string full;
  for (int i = 0; i < 32; ++i) full += full_line + "\r\n";
  std::string lines_only;
  // 2000 CRs make 2000 empty lines of 2 bytes each, so "2000 lines" ends with FileBytes 4000.
  for (std::size_t i = 0; i < kMaxCaptureLines; ++i) lines_only += "\r";

  const struct {
    const char* what;
    std::string bytes;
    CaptureState state;
    std::size_t file_bytes;
  } cases[] = {
      {"exactly 64 KiB", full + ".\r", CaptureState::kEnded, kMaxCaptureBytes},
      {"64 KiB and a cut line", full + "y\x1a", CaptureState::kTooLong, 0},
      {"64 KiB and an empty line", full + "\r", CaptureState::kTooLong, 0},
      {"a line one byte too long",
       std::string(kMaxCaptureBytes - 1, 'z') + "\r", CaptureState::kTooLong,
       0},
      {"2000 lines", lines_only + ".\r", CaptureState::kEnded,
       2 * kMaxCaptureLines},
      {"2001 lines", lines_only + "\r", CaptureState::kTooLong, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TextCapture capture = Captured(c.bytes);
    EXPECT_EQ(capture.state(), c.state);
    EXPECT_EQ(capture.FileBytes(), c.file_bytes);
    // Past a limit the capture clears its lines, so none may remain.
    if (c.state == CaptureState::kTooLong) {
      EXPECT_TRUE(capture.lines().empty());
    }
  }
}

// A line that can no longer fit ends the text at once, without waiting for
// its line end: an endless line holds no more than the limit.
TEST(TextCaptureTest, AnEndlessLineStopsAtTheLimit) {
  TextCapture capture;
  std::size_t taken = 0;
  while (capture.Take('x') == CaptureState::kTaking) ++taken;
  EXPECT_EQ(capture.state(), CaptureState::kTooLong);
  // A line of n bytes fits while n + 2 <= 65536. Takes of 65534 bytes return kTaking; the 65535th
  // returns kTooLong and is not counted, so taken is kMaxCaptureBytes - 2.
  EXPECT_EQ(taken, kMaxCaptureBytes - 2);
}

}  // namespace
}  // namespace telvo
