#pragma once
// What the call is busy with, in the words a sysop listing the nodes reads.

#include <string_view>

namespace telvo {

enum class CallActivity { kStarting, kMenu, kUpload, kFax };

constexpr std::string_view ActivityName(CallActivity activity) {
  switch (activity) {
    case CallActivity::kMenu:
      return "menu";
    case CallActivity::kUpload:
      return "upload";
    case CallActivity::kFax:
      return "fax";
    case CallActivity::kStarting:
      break;
  }
  return "starting";
}

// Sets the activity for a stretch of the call and puts the one before back
// when the stretch ends, however it ends.
class ActivityScope {
 public:
  ActivityScope(CallActivity& activity, CallActivity now)
      : activity_(activity), before_(activity) {
    activity_ = now;
  }
  ~ActivityScope() { activity_ = before_; }
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;

 private:
  CallActivity& activity_;
  CallActivity before_;
};

}  // namespace telvo
