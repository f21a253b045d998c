#include "screen/markup_text.h"

#include <algorithm>
#include <optional>

#include "screen/ansi_colour.h"

namespace telvo {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kCodeCharacters = "@^|{}~`";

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

std::string Sequence(std::int16_t fg, const BaseColours& colours) {
  std::string fg_seq, bg_seq;
  AnsiColour(fg, colours.bg, colours.color_on, fg_seq, bg_seq);
  return fg_seq + bg_seq;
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
std::string StripPrefixedOpenings(std::string_view text) {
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
  plain.append(text.substr(std::min(r, n)));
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

// What the prefix before an opening says about its span.
struct SpanPrefix {
  std::size_t head_length;  // the styled text before the prefix
  bool dark = false;
  bool blinks = false;
};

// The styled text always starts with a whole colour sequence, so an opening is
// never among its first characters and the look-behind stays in range.
SpanPrefix ReadPrefix(const std::string& styled, std::size_t open) {
  if (open >= 2 && IsPrefixPair(styled[open - 2], styled[open - 1]))
    return {.head_length = open - 2, .dark = true, .blinks = true};
  if (open >= 1 && styled[open - 1] == '*')
    return {.head_length = open - 1, .dark = true};
  if (open >= 1 && styled[open - 1] == '%')
    return {.head_length = open - 1, .blinks = true};
  return {.head_length = open};
}

// Turns the leftmost matched pair of the styled text into a coloured span and
// returns its code character; nothing when no pair is left.
std::optional<char> ColourLeftmostSpan(std::string& styled,
                                       const BaseColours& colours) {
  const std::size_t open = FindOpening(styled);
  if (open == std::string::npos) return std::nullopt;
  const char code = styled[open];
  const std::size_t close = styled.find(code, open + 1);
  const SpanPrefix prefix = ReadPrefix(styled, open);
  const std::int16_t colour =
      static_cast<std::int16_t>(SpanColour(code) - (prefix.dark ? 8 : 0));

  const std::string base_sequence = Sequence(colours.fg, colours);
  std::string tail = base_sequence;
  tail.append(styled, close + 1);
  const std::string span_sequence = Sequence(colour, colours);
  std::string span = span_sequence;
  span.append(styled, open + 1, close - open - 1);
  // The whole-text blink carries on after the span but never reaches into it.
  if (colours.blink) MakeBlink(tail, colours.fg, base_sequence);
  if (prefix.blinks) MakeBlink(span, colour, span_sequence);

  styled.resize(prefix.head_length);
  styled.reserve(prefix.head_length + span.size() + tail.size() +
                 2 * kReset.size());
  styled += kReset;
  styled += span;
  styled += kReset;
  styled += tail;
  return code;
}

}  // namespace

MarkedUpText RenderMarkup(std::string_view text, const BaseColours& colours,
                          bool literal) {
  const std::string base_sequence = Sequence(colours.fg, colours);
  MarkedUpText marked{.styled = base_sequence + std::string(text),
                      .plain = StripPrefixedOpenings(text)};
  if (colours.blink) MakeBlink(marked.styled, colours.fg, base_sequence);
  if (literal) return marked;

  // Every span removes two code characters and adds none, so this ends. The
  // plain text loses the same two characters, wherever they are in it.
  while (const std::optional<char> code =
             ColourLeftmostSpan(marked.styled, colours)) {
    EraseFirst(marked.plain, *code);
    EraseFirst(marked.plain, *code);
  }
  return marked;
}

}  // namespace telvo
