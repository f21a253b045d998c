#pragma once
// A call at the fax service for in-process tests, in a scratch node directory
// that is the current directory while the test runs (the service opens its
// files by bare name), with the service's usual caller.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "service/main_program.h"
#include "testing/service_caller.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace telvo::testing {

class ServiceCallFixture : public ::testing::Test {
 protected:
  // is_sysop as the drop file gives it: 1 for the sysop.
  explicit ServiceCallFixture(const std::string& full_name,
                              std::int16_t is_sysop = 0) {
    dir.Enter();
    line = &BecomeServiceCaller(call, full_name, is_sysop);
  }

  TempDir dir;
  TestDoor call;
  RecordingLine* line = nullptr;
  FaxService service{call.door};
};

}  // namespace telvo::testing
