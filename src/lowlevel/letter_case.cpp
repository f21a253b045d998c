/*
 * Changes case byte by byte through two helpers that touch only ASCII letters, and compares two
 * texts by upper-casing each byte pair.
 */
#include "lowlevel/letter_case.h"

namespace telvo {
namespace {

char UpperLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char LowerLetter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string UpperCase(std::string text) {
  for (char& c : text) c = UpperLetter(c);
  return text;
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = LowerLetter(c);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Lengths are equal past this check, so b can be indexed by a's positions.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperLetter(a[i]) != UpperLetter(b[i])) return false;
  }
  return true;
}

}  // namespace telvo
