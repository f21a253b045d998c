#pragma once
// The caller's choice of transfer protocol for uploads: a box of the seven
// protocols with a marker on the one the account holds. A new choice is
// written to FAXUSER.DAT at once.

#include <array>
#include <string_view>

#include "service/main_program.h"

namespace telvo {

// The menu line of each protocol number, index 1 to 7 (0 is "none chosen").
inline constexpr std::array<std::string_view, 8> kProtocolMenuLines = {
    "",         "  XModem CRC",  "  XModem 1K", "  XModem 1K-G",
    "  YModem", "  YModem 1K-G", "  Zmodem",    "  Text (type or paste)"};

// Shows the menu and takes one key: 1 to 7 stores that protocol in the
// caller's account (even the one it already holds), anything else returns
// without a change or a message.
void ProtocolMenu(FaxService& service);

}  // namespace telvo
