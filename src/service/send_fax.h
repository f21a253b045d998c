#pragma once
// "Dial Number and Send FAX": the caller's uploaded file goes to the fax
// program BITFAX, if the number is allowed. Toll-free numbers come from the
// sysop's prefix lists, long-distance ones need the account's authorization
// and credits; a fax that went out is charged to the account in FAXUSER.DAT.

#include <string_view>

#include "service/main_program.h"

namespace telvo {

// The fax program in the node directory (any letter case) and the log it
// leaves there.
inline constexpr std::string_view kBitfaxProgram = "BITFAX";
inline constexpr std::string_view kBitfaxLog = "BITFAXTX.LOG";

// Takes the caller through one fax: page count, number, checks, confirmation,
// BITFAX, its verdict and the charge. Returns to the menu in every case; a
// BITFAX that is missing or cannot be started is a run-time error for the
// sysop, raised before the upload or the account is touched.
void SendFax(FaxService& service);

// BITFAX's verdict on the last line of its log: sent when "OK" appears within
// the last nine characters once trailing blanks are removed.
bool BitfaxLineSaysSent(std::string_view last_line);

}  // namespace telvo
