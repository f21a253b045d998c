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
    magnitude = std::min(magnitude * 10 + (typed[pos] - '0'), kLimit);
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool IsLongDistance(std::string_view areaCode,
                    const ServiceSettings& settings) {
  return !areaCode.empty() && areaCode != kFreephoneAreaCode &&
         areaCode != settings.AreaCode1 && areaCode != settings.AreaCode2 &&
         areaCode != settings.AreaCode3;
}

bool ChargesPages(std::string_view areaCode, const ServiceSettings& settings,
                  bool tollFree) {
  return !tollFree && areaCode != kFreephoneAreaCode &&
         areaCode != settings.AreaCode1 && areaCode != settings.AreaCode2;
}

std::string FaxDestination(std::string_view areaCode, std::string_view prefix,
                           std::string_view number) {
  std::string destination;
  if (!areaCode.empty()) {
    destination.append(areaCode);
    destination += '-';
  }
  destination.append(prefix);
  destination += '-';
  destination.append(number);
  return destination;
}

std::string FaxDialString(bool addOne, std::string_view areaCode,
                          std::string_view prefix, std::string_view number) {
  std::string digits = addOne ? "1" : "";
  digits.append(areaCode);
  digits.append(prefix);
  digits.append(number);
  return digits;
}

}  // namespace telvo
