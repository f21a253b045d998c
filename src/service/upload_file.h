#pragma once
// The first item of the main menu: the caller names the text file to be faxed,
// and the sysop's batch file for the caller's protocol receives it over the
// caller's line. The door itself moves no data and does not check that the
// file arrived; the fax dispatch finds out when it looks for it. The one
// protocol without a batch file is text the caller types or pastes, which
// the door takes in itself.

#include <array>
#include <cstdint>
#include <string_view>

#include "service/main_program.h"

namespace telvo {

struct UploadProtocol {
  std::string_view name;        // as the caller is told
  std::string_view batch_file;  // in the door's directory, any letter case
  // XMODEM carries no file name, so its batch files get the caller's one as
  // a second argument; YMODEM and ZMODEM name the file themselves.
  bool passes_file_name;
};

// The protocol whose text the door takes from the caller itself.
inline constexpr std::int16_t kTypedTextProtocol = 7;

// By the account's protocol number, 1 to 7 (0 is "none chosen").
inline constexpr std::array<UploadProtocol, 8> kUploadProtocols = {{
    {"", "", false},
    {"Xmodem CRC", "XMDCRC.BAT", true},
    {"Xmodem-1K", "XMD1K.BAT", true},
    {"Xmodem-1K G", "XM1KG.BAT", true},
    {"Ymodem", "YMD.BAT", false},
    {"Ymodem-1K G", "YMD1KG.BAT", false},
    {"Zmodem", "ZMD.BAT", false},
    {"Text (type or paste)", "", false},
}};

// Asks for the file name and, unless the answer is empty or refused, keeps it
// upper-cased in UploadFileName and runs the batch file of the caller's
// protocol (after the protocol menu when the account has none) with the port
// number, the file name for XMODEM, and the caller's line as its standard
// input and output; for typed text, takes the text in under that name. A name
// that is not a plain file name, or that is already taken in the door's
// directory, is refused with a message and changes nothing, so the fax dispatch
// can never send and delete a file the caller did not upload.
void UploadFile(FaxService& service);

}  // namespace telvo
