/*
 * Converts a byte count to whole fax pages, at least one, capped at the 32-bit maximum.
 */
#include "service/page_count.h"

#include <algorithm>
#include <limits>

namespace telvo {

std::int32_t PageCount(std::int64_t bytes) {
  const std::int64_t whole = bytes / kBytesPerFaxPage;
  if (whole < 1) return 1;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(whole, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace telvo
