#pragma once
// The sysop's changes to the fax-service accounts: granting credits and long
// distance, correcting names and counts, removing accounts. Both work on the
// sysop's EditRecord and the file; only a deletion moves the caller's own
// record, and then AccountRecNo follows it.

#include "service/main_program.h"

namespace telvo {

// Asks for record numbers until "Q"; "?" lists the accounts. A chosen record
// is edited field by field (A name, B page credits, C pages sent, D long
// distance) and written once when the sysop leaves it with "Q", which also
// ends EditAccount.
void EditAccount(FaxService& service);

// Asks for record numbers until "Q"; "?" lists the accounts. A chosen record
// is shown and, once confirmed with "Y", removed: the later records move down
// by one and the previous file is kept as FAXUSER.BAK.
void DeleteAccount(FaxService& service);

}  // namespace telvo
