#pragma once
// What a caller types on a UTF-8 terminal, taken back to code page 437 one
// byte at a time, so a character whose bytes arrive in separate reads still
// comes out whole.

#include <cstdint>
#include <optional>

namespace telvo {

class Utf8ToCp437 {
 public:
  // Takes one received byte; gives the code page 437 byte of a character it
  // completes. ASCII passes as it is. A character the code page lacks, one
  // that would turn into a control byte (the arrows ← ↑ are 27 and 24
  // there), and malformed bytes give nothing.
  std::optional<std::uint8_t> Take(std::uint8_t byte);
  // Forgets a character begun but not finished.
  void Reset() { missing_ = 0; }

 private:
  char32_t code_point_ = 0;
  int missing_ = 0;
};

}  // namespace telvo
