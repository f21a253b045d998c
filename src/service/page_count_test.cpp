/*
 * Checks page counts at each 5120-byte boundary, from zero bytes up to the largest 64-bit size.
 */
#include "service/page_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace telvo {
namespace {

TEST(PageCount, WholePagesOnlyAndNeverLessThanOne) {
  const struct {
    std::int64_t bytes;
    std::int32_t pages;
  } cases[] = {{0, 1},
               {1, 1},
               {5119, 1},
               {5120, 1},
               {10239, 1},
               {10240, 2},
               {15359, 2},
               {15360, 3},
               {5120LL * 32767, 32767},
               {5120LL * 32768 + 5119, 32768},
               {std::numeric_limits<std::int64_t>::max(),
                std::numeric_limits<std::int32_t>::max()}};
  for (const auto& c : cases) {
    EXPECT_EQ(PageCount(c.bytes), c.pages) << c.bytes << " bytes";
  }
}

}  // namespace
}  // namespace telvo
