#include "screen/markup.h"

#include <algorithm>
#include <array>

namespace telvo {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kCodeCharacters = "@^|{}~`";
constexpr int kLastRow = kWorkAreaRows;
constexpr int kLastColumn = kScreenColumns;

bool IsCode(char c) {
  return kCodeCharacters.find(c) != std::string_view::npos;
}
bool IsPrefix(char c) { return c == '*' || c == '%'; }
bool IsPrefixPair(char a, char b) {
  return (a == '%' && b == '*') || (a == '*' && b == '%');
}

// The bright colour of a span; its "*" form is this minus 8.
std::int16_t SpanColour(char code) {
  switch (code) {
    case '@':
      return 11;
    case '^':
      return 12;
    case '|':
      return 13;
    case '{':
      return 14;
    case '}':
      return 15;
    case '~':
      return 9;
    default:  // '`'
      return 10;
  }
}

std::string Sequence(std::int16_t fg, std::int16_t bg, std::int16_t colorOn) {
  std::string fgSeq, bgSeq;
  AnsiColour(fg, bg, colorOn, fgSeq, bgSeq);
  return fgSeq + bgSeq;
}

// `styled` starts with the sequence for `colour`; this makes it blink. The
// blink digit replaces the bright one, so a bright colour first gets a second
// copy of its sequence: the first keeps it bright, the second adds the blink.
void MakeBlink(std::string& styled, std::int16_t colour,
               const std::string& sequence) {
  if (colour > 7) {
    styled.insert(0, sequence);
    styled[sequence.size() + 2] = '5';
  } else {
    styled[2] = '5';
  }
}

// The text as a plain terminal shows it, before the matched code characters go:
// prefixed openings are dropped in one pass from the left, matched or not. Each
// position is looked at once, so what slides in behind a dropped opening is
// only checked for the two-character form; the width of the plain text (and
// with it the cursor column) depends on keeping exactly this order.
std::string StripPrefixedOpenings(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t r = 0;
  for (std::size_t step = 0; step < n && r < n; ++step) {
    if (r + 2 < n && IsPrefixPair(text[r], text[r + 1]) && IsCode(text[r + 2]))
      r += 3;
    if (r + 1 < n && IsPrefix(text[r]) && IsCode(text[r + 1])) r += 2;
    if (r < n) plain.push_back(text[r++]);
  }
  plain.append(text, std::min(r, n));
  return plain;
}

void EraseFirst(std::string& text, char c) {
  std::size_t at = text.find(c);
  if (at != std::string::npos) text.erase(at, 1);
}

// The opening of the next span: the leftmost code character that occurs again
// later. npos when no code character has a partner.
std::size_t FindOpening(const std::string& styled) {
  std::size_t opening = std::string::npos;
  for (char code : kCodeCharacters) {
    std::size_t first = styled.find(code);
    if (first < opening && styled.find(code, first + 1) != std::string::npos)
      opening = first;
  }
  return opening;
}

void ApplyCase(std::string& text, std::int16_t caseMode) {
  if (caseMode == 1) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  } else if (caseMode == -1) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace

void AnsiColour(std::int16_t fg, std::int16_t bg, std::int16_t colorOn,
                std::string& fgSeq, std::string& bgSeq) {
  // Indexed by PC colour; ANSI numbers its colours with red and blue swapped.
  static constexpr std::array<std::string_view, 16> kForeground = {
      "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;",
      "[0;33;", "[0;37;", "[1;30;", "[1;34;", "[1;32;", "[1;36;",
      "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  static constexpr std::array<std::string_view, 8> kBackground = {
      "40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  if (colorOn == 0) {
    fg = 15;
    bg = 0;
  }
  fgSeq = "\x1b";
  fgSeq += (fg >= 0 && fg <= 15) ? kForeground[fg] : kForeground[15];
  bgSeq = (bg >= 1 && bg <= 7) ? kBackground[bg] : kBackground[0];
}

void PrintMarkup(Display& display, std::string& text,
                 const MarkupOptions& options) {
  const CallerInfo& caller = display.caller;
  const std::int16_t fg = options.fg;
  auto sequence = [&](std::int16_t colour) {
    return Sequence(colour, options.bg, caller.ColorOn);
  };
  const std::string baseSequence = sequence(fg);

  if (options.row != 0) display.CurRow = options.row;
  if (options.col != 0) display.CurCol = options.col;
  ApplyCase(text, options.caseMode);

  std::string styled = baseSequence + text;
  if (options.blink != 0) MakeBlink(styled, fg, baseSequence);
  std::string plain = StripPrefixedOpenings(text);

  // Each pass turns the leftmost matched pair into a coloured span. Every pass
  // removes two code characters and adds none, so the loop ends. The styled
  // text always starts with a whole colour sequence, so an opening is never
  // among its first characters and the look-behind below stays in range.
  while (display.RawText == 0) {
    const std::size_t open = FindOpening(styled);
    if (open == std::string::npos) break;
    const char code = styled[open];
    const std::size_t close = styled.find(code, open + 1);
    std::int16_t colour = SpanColour(code);
    EraseFirst(plain, code);
    EraseFirst(plain, code);

    bool spanBlinks = false;
    std::size_t headLength = open;
    if (open >= 2 && IsPrefixPair(styled[open - 2], styled[open - 1])) {
      headLength = open - 2;
      spanBlinks = true;
      colour -= 8;
    } else if (open >= 1 && styled[open - 1] == '*') {
      headLength = open - 1;
      colour -= 8;
    } else if (open >= 1 && styled[open - 1] == '%') {
      headLength = open - 1;
      spanBlinks = true;
    }

    std::string tail = baseSequence;
    tail.append(styled, close + 1);
    const std::string spanSequence = sequence(colour);
    std::string span = spanSequence;
    span.append(styled, open + 1, close - open - 1);
    // The whole-text blink carries on after the span but never reaches into it.
    if (options.blink != 0) MakeBlink(tail, fg, baseSequence);
    if (spanBlinks) MakeBlink(span, colour, spanSequence);

    styled.resize(headLength);
    styled.reserve(headLength + span.size() + tail.size() + 2 * kReset.size());
    styled += kReset;
    styled += span;
    styled += kReset;
    styled += tail;
  }

  display.CurRow =
      static_cast<std::int16_t>(std::clamp<int>(display.CurRow, 1, kLastRow));
  display.CurCol = static_cast<std::int16_t>(
      std::clamp<int>(display.CurCol, 1, kLastColumn));
  if (options.centre == 1 &&
      plain.size() <= static_cast<std::size_t>(kLastColumn)) {
    const int spare = kLastColumn - static_cast<int>(plain.size());
    display.CurCol = static_cast<std::int16_t>(spare > 1 ? spare / 2 : 1);
  }

  std::string out;
  if (caller.HasAnsi == -1) {
    const std::string& shown = caller.ColorOn == -1 ? styled : plain;
    out.reserve(shown.size() + 16);
    out += "\x1b[";
    out += std::to_string(display.CurRow);
    out += ';';
    out += std::to_string(display.CurCol);
    out += 'f';
    out += shown;
    out += kReset;
  } else {
    out = plain;
  }

  if (caller.LocalMode == 0) {
    if (options.beep != 0) out += '\a';
    display.SendToCaller(out);
  }
  if (display.LocalDisplayOn()) {
    display.console.MoveCursor(display.CurRow, display.CurCol);
    display.console.Write(out);
  }

  const std::size_t advanced = display.CurCol + plain.size();
  display.CurCol =
      static_cast<std::int16_t>(std::min<std::size_t>(advanced, kLastColumn));
  if (options.newline != 0) NewLines(display, 1);
  display.console.SetAttribute(0x0F);
  display.RawText = 0;
}

void PrintMarkup(Display& display, std::string_view text,
                 const MarkupOptions& options) {
  std::string copy(text);
  PrintMarkup(display, copy, options);
}

void NewLines(Display& display, std::int16_t count) {
  if (count < 1) return;
  for (std::int16_t i = 0; i < count; ++i) {
    display.SendToCaller(kCrLf);
    if (display.LocalDisplayOn()) display.console.Write(kCrLf);
    if (display.CurRow + 1 > kLastRow) {
      // The caller's screen scrolls one line more at the bottom of the work
      // area, except when the last input was a bare CR.
      if (display.InputText != "\r") display.SendToCaller(kCrLf);
      display.CurRow = kLastRow;
    } else {
      ++display.CurRow;
    }
  }
  display.CurCol = 1;
}

}  // namespace telvo
