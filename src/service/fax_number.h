#pragma once
// The rules about the number a caller gives for a fax: what a typed prefix is
// worth against the toll-free lists, which calls are long distance and which
// are charged, and how the parts are shown and dialled. The parts are kept as
// typed; nothing here insists on digits, so none of it may ever reach a shell.

#include <cstdint>
#include <string>
#include <string_view>

#include "service/main_program.h"

namespace telvo {

// The area code that is always free: no list is searched and nothing charged.
inline constexpr std::string_view kFreephoneAreaCode = "800";

// The whole number the typed prefix begins with (leading blanks skipped, an
// optional sign, fraction dropped), or 0 when it begins with none. Digits past
// what 32 bits hold keep the value at the limit, which no list entry equals.
std::int32_t PrefixValue(std::string_view typed);

// A call with an area code that is neither 800 nor one of the three zones.
bool IsLongDistance(std::string_view area_code,
                    const ServiceSettings& settings);

// Whether a fax that went out costs the caller its pages: never for 800 or
// the first two zones, never when the prefix was on the searched list.
bool ChargesPages(std::string_view area_code, const ServiceSettings& settings,
                  bool toll_free);

// "555-1234" for a local call, "215-555-1234" with an area code.
std::string FaxDestination(std::string_view area_code, std::string_view prefix,
                           std::string_view number);

// What the fax program dials: an optional leading "1", then the area code,
// prefix and number run together.
std::string FaxDialString(bool add_one, std::string_view area_code,
                          std::string_view prefix, std::string_view number);

}  // namespace telvo
