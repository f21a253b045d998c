#pragma once
// What a fax that went out costs: its pages are added to the account's count
// and, where the call is charged, taken from its credits. Nodes may charge the
// same account at once, so the charge is one locked step on the record as it
// is on disk, never on a copy read earlier.

#include <cstdint>

#include "service/main_program.h"

namespace telvo {

// Charges pages to the caller's own account and leaves the result in
// AccountBuffer. Credits never go below 0; the sent count is a 16-bit field
// whose sum wraps past its top, and a wrapped (negative) count is stored as 0.
void ChargeFax(FaxService& service, std::int32_t pages, bool deducts_credits);

}  // namespace telvo
