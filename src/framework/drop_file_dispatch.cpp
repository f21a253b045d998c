/*
 * Maps each drop-file family to its reader at start-up and to its writer at the end of the call,
 * and runs both under the reporter's error trap. The USERINFO.DAT family goes through the DOOR.SYS
 * beside it. DropFilePath is swapped only while that read or write runs.
 */
#include "framework/drop_file_dispatch.h"

#include <functional>

#include "dropfiles/bbsdev_drp.h"
#include "dropfiles/callinfo.h"
#include "dropfiles/chain_txt.h"
#include "dropfiles/door32_sys.h"
#include "dropfiles/door_sys.h"
#include "dropfiles/dorinfo.h"
#include "dropfiles/drop_file_family.h"
#include "dropfiles/gtuser.h"
#include "dropfiles/pcboard_sys.h"
#include "dropfiles/sfdoors.h"
#include "dropfiles/users_sys.h"
#include "errors/run_time_error.h"

namespace telvo {
namespace {

// A board that names USERINFO.DAT leaves a DOOR.SYS beside it; that DOOR.SYS
// is what is read first and what goes back. The configured path is kept.
void OnDoorSysBesideUserinfo(CallerInfo& caller,
                             const std::function<void()>& action) {
  // The configured path is copied first, because the next line overwrites the field that the
  // DOOR.SYS reader and writer use.
  const std::string userinfo = caller.DropFilePath;
  caller.DropFilePath = DoorSysBesideUserinfo(userinfo);
  try {
    action();
  } catch (...) {
    caller.DropFilePath = userinfo;
    throw;
  }
  caller.DropFilePath = userinfo;
}

}  // namespace

void ReadDropFile(Door& door, DropFileType family, const LocalTime& now) {
  CallerInfo& caller = door.caller;
  // Any failure, including an unknown family, is raised inside the trap and goes to the reporter.
  UnderTrap(ErrorTrap::kReporter, [&] {
    switch (family) {
      case kPcboardSys:
        return GetPcboardSys(caller, door.platform.getenv);
      case kUsersSys:
        return GetUsersSys(caller, door.platform.getenv);
      case kDoorSys:
        return GetDoorSys(caller);
      case kUserinfoDat:
        // DOOR.SYS is read first under the swapped path. USERINFO.DAT is then read from the
        // restored configured path, so its values come after those of DOOR.SYS.
        OnDoorSysBesideUserinfo(caller, [&] { GetDoorSys(caller); });
        return GetUserinfo(caller);
      case kDorinfoDef:
        return GetDorinfo(caller, now);
      case kCallinfoBbs:
        return GetCallinfo(caller);
      case kSfdoorsDat:
        return GetSfdoors(caller, now);
      case kChainTxt:
        return GetChainTxt(caller);
      case kGtuserBbs:
        return GetGtuser(caller, now);
      case kDoor32Sys:
        return GetDoor32Sys(caller, now);
      case kBbsdevDrp:
        // BBSDEV.DRP is the only reader that is given the clock's UTC seconds as well as the local
        // time.
        return GetBbsdevDrp(caller, now, door.clock().UtcSeconds());
      default:
        throw RunTimeError(
            kErrIllegalFunctionCall,
            "no reader for the drop file " + caller.DropFilePath);
    }
  });
}

bool WriteDropFileBack(Door& door) {
  CallerInfo& caller = door.caller;
  // The trap's result is returned. The switch gives true for every known family, including the
  // ones that are never written.
  return UnderTrap(ErrorTrap::kReporter, [&] {
    switch (caller.DropFileType) {
      case kPcboardSys:
        // The PCBOARD.SYS and USERS.SYS writers are given the current time of day.
        PutPcboardSys(caller, door.clock().Now());
        return true;
      case kUsersSys:
        PutUsersSys(caller, door.clock().Now());
        return true;
      case kDoorSys:
        PutDoorSys(caller);
        return true;
      case kUserinfoDat:
        // Only the DOOR.SYS beside it is written back for this family; USERINFO.DAT itself is not
        // written here.
        OnDoorSysBesideUserinfo(caller, [&] { PutDoorSys(caller); });
        return true;
      case kDorinfoDef:
        PutDorinfo(caller);
        return true;
      case kCallinfoBbs:
        PutCallinfo(caller);
        return true;
      case kSfdoorsDat:
        PutSfdoors(caller);
        return true;
      case kChainTxt:
      case kGtuserBbs:
      case kDoor32Sys:
      case kBbsdevDrp:
        return true;  // read-only families: the board expects nothing back
      default:
        // Any other type, such as no drop file read at start-up, gives false, and ExitDoor then
        // shows its complaint.
        return false;
    }
  });
}

}  // namespace telvo
