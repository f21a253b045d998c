/*
 * Charges a sent fax to the caller's record inside UpdateOwnAccount, doing the sums in 64 bits
 * before narrowing to 16-bit fields.
 */
#include "service/fax_charge.h"

#include "service/account_file.h"

namespace telvo {

void ChargeFax(FaxService& service, std::int32_t pages, bool deducts_credits) {
  UpdateOwnAccount(service, [&](AccountRecord& account) {
    if (deducts_credits) {
      const std::int64_t left =
          static_cast<std::int64_t>(account.PageCredits) - pages;
      account.PageCredits = static_cast<std::int16_t>(left < 0 ? 0 : left);
    }
    // Example: 32767 already sent plus 2 pages makes 32769, which wraps to -32767 and is then
    // stored as 0.
    const auto sent = static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<std::int64_t>(account.PagesSent) + pages));
    account.PagesSent = sent < 0 ? std::int16_t{0} : sent;
  });
}

}  // namespace telvo
