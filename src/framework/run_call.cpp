/*
 * Runs the call inside two try levels. The inner one turns run-time errors, short drop files,
 * unsupported comm types and other standard exceptions into reports, then releases the line and
 * returns 0. The outer one catches DoorEnd, including one thrown while reporting, releases the
 * line and returns its status.
 */
#include "framework/run_call.h"

#include <new>

#include "errors/door_end.h"
#include "framework/framework_error.h"

namespace telvo {

int RunCall(Door& door, const std::function<void(Door&)>& call) {
  try {
    try {
      call(door);
    } catch (const RunTimeError& error) {
      HandleRunTimeError(door, error);
    } catch (const DropFileTooShort& failure) {
      HandleUnreadableDropFile(door, failure);
    } catch (const UnsupportedCommType& failure) {
      HandleUnsupportedCommType(door, failure);
    } catch (const std::bad_alloc&) {
      HandleRunTimeError(door, RunTimeError(7, "out of memory"));
    } catch (const std::exception& failure) {
      HandleRunTimeError(door,
                         RunTimeError(kErrIllegalFunctionCall, failure.what()));
    }
    door.ReleaseLine();
    return 0;
  } catch (const DoorEnd& end) {
    door.ReleaseLine();
    return end.status;
  }
}

}  // namespace telvo
