/*
 * Stateless helpers that turn the typed parts of a fax number into a prefix value, the
 * long-distance and charge decisions, and the shown and dialled strings.
 */
#include "service/fax_number.h"

#include <algorithm>
#include <limits>

namespace telvo {

std::int32_t PrefixValue(std::string_view typed) {
  std::size_t pos = 0;
  while (pos < typed.size() && typed[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < typed.size() && (typed[pos] == '+' || typed[pos] == '-')) {
    negative = typed[pos] == '-';
    ++pos;
  }
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; pos < typed.size() && typed[pos] >= '0' && typed[pos] <= '9'; ++pos) {
    // Clamping at every step keeps magnitude within int32, so forty nines stop at the 32-bit
    // maximum instead of overflowing, and negating that still fits.
    magnitude = std::min(magnitude * 10 + (typed[pos] - '0'), kLimit);
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool IsLongDistance(std::string_view area_code,
                    const ServiceSettings& settings) {
  return !area_code.empty() && area_code != kFreephoneAreaCode &&
         area_code != settings.AreaCode1 && area_code != settings.AreaCode2 &&
         area_code != settings.AreaCode3;
}

bool ChargesPages(std::string_view area_code, const ServiceSettings& settings,
                  bool toll_free) {
  // Unlike IsLongDistance, an empty area code is charged unless a zone is itself empty, and zone 3
  // gives no exemption, so a 717 call is charged.
  return !toll_free && area_code != kFreephoneAreaCode &&
         area_code != settings.AreaCode1 && area_code != settings.AreaCode2;
}

std::string FaxDestination(std::string_view area_code, std::string_view prefix,
                           std::string_view number) {
  std::string destination;
  if (!area_code.empty()) {
    destination.append(area_code);
    destination += '-';
  }
  destination.append(prefix);
  destination += '-';
  destination.append(number);
  return destination;
}

std::string FaxDialString(bool add_one, std::string_view area_code,
                          std::string_view prefix, std::string_view number) {
  // The leading 1 comes first even when the area code is empty, giving "15551234".
  std::string digits = add_one ? "1" : "";
  digits.append(area_code);
  digits.append(prefix);
  digits.append(number);
  return digits;
}

}  // namespace telvo
