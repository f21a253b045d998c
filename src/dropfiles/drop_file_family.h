#pragma once
// Which drop-file family a path names, judged by the end of the (upper-cased)
// path alone, so MYDOOR.SYS is a DOOR.SYS, DORINFO1.DEF a DORINFOx.DEF and
// DOOR32.SYS (which does not end in "DOOR.SYS") a family of its own.

#include <string>
#include <string_view>

#include "dropfiles/caller_info.h"

namespace telvo {

// kNoDropFile when the name belongs to no family the door knows.
DropFileType FamilyOfPath(std::string_view upper_path);

// The DOOR.SYS that a board leaves beside USERINFO.DAT.
std::string DoorSysBesideUserinfo(std::string_view userinfo_path);

}  // namespace telvo
