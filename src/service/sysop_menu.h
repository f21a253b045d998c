#pragma once
// The sysop's account maintenance: a menu that leads to editing or deleting
// the fax-service accounts, and the two ways an account is shown (the table
// of all accounts and the detail view of one).

#include <array>
#include <string_view>

#include "service/main_program.h"

namespace telvo {

// Protocol names by Protocol value 0 to 7: the table's fit its 6-character
// column, the detail view's are longer.
inline constexpr std::array<std::string_view, 8> kListingProtocolNames = {
    " None ", " X CRC", " X 1K ", "X 1K G",
    "Ymodem", "Y 1K G", "Zmodem", " Text "};
inline constexpr std::array<std::string_view, 8> kDetailProtocolNames = {
    "   None    ", " Xmodem CRC", " Xmodem 1K ", "Xmodem 1K-G",
    "Ymodem",      "Ymodem 1K-G", "Zmodem",      "Text"};
// The table's protocol column for a value no protocol has.
inline constexpr std::string_view kListingUnknownProtocol = " ???? ";

// The menu loop, from the main menu's "*": 1 edits, 2 deletes, Q returns to
// the main menu and G logs the caller off (that one does not return).
void SysopMenu(FaxService& service);

// Clears the screen and prints every account of FAXUSER.DAT as one table row,
// without pausing; the prompt that asked for it follows the table.
void ListAccounts(FaxService& service);

// Clears the screen and shows the editable fields of EditRecord, A to D, with
// the protocol between them.
void ShowAccountFields(FaxService& service);

}  // namespace telvo
