#pragma once
// A program runner for tests of code that should never start a program: every
// run fails to start, as a missing program would.

#include <string>
#include <vector>

#include "platform/programs.h"

namespace telvo::testing {

class NoPrograms final : public Programs {
 public:
  int Run(const std::vector<std::string>&, const ProgramIo&,
          const ProgramWatch&) override {
    return -1;
  }
  int RunShell(int, const ProgramWatch&) override { return -1; }
};

}  // namespace telvo::testing
