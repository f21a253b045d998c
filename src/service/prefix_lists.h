#pragma once
// The sysop's toll-free exchange prefixes: FAXLOCAL.TXT for calls without an
// area code and FAXZONE1.TXT to FAXZONE3.TXT for the three zone area codes,
// one prefix per line. They are read once at start-up; fax dispatch searches
// them.

#include <cstdint>
#include <string_view>
#include <vector>

namespace telvo {

struct FaxService;

// Entries at index 1 up to size() - 1; index 0 is never an entry and stays 0.
using PrefixList = std::vector<std::int16_t>;

inline constexpr std::string_view kLocalPrefixFile = "FAXLOCAL.TXT";
inline constexpr std::string_view kZone1PrefixFile = "FAXZONE1.TXT";
inline constexpr std::string_view kZone2PrefixFile = "FAXZONE2.TXT";
inline constexpr std::string_view kZone3PrefixFile = "FAXZONE3.TXT";

// Fills each list from its file in the current directory; a list whose file
// is missing keeps what it held. Every non-empty line is an entry: the whole
// number it begins with (fraction dropped), or 0 when it begins with none. A
// number outside -32768..32767 fits no entry: its line is skipped, and the
// sysop is told on the local console which file and line it was.
void LoadPrefixLists(FaxService& service);

// Whether the prefix is one of the list's entries (index 1 up).
bool PrefixListed(const PrefixList& list, std::int32_t prefix);

}  // namespace telvo
