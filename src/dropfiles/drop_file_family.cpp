#include "dropfiles/drop_file_family.h"

namespace telvo {
namespace {

struct NameTest {
  std::string_view name;
  DropFileType family;
};

// Tried in this order; the first match wins (USERS.SYS must come after
// PCBOARD.SYS is ruled out, and so on).
constexpr NameTest kEndings[] = {
    {"PCBOARD.SYS", kPcboardSys},   {"USERS.SYS", kUsersSys},
    {"DOOR.SYS", kDoorSys},         {"DOOR32.SYS", kDoor32Sys},
    {"CALLINFO.BBS", kCallinfoBbs}, {"CHAIN.TXT", kChainTxt},
    {"BBSDEV.DRP", kBbsdevDrp},
};
constexpr NameTest kLaterEndings[] = {
    {"SFDOORS.DAT", kSfdoorsDat},
    {"USERINFO.DAT", kUserinfoDat},
    {"GTUSER.BBS", kGtuserBbs},
};

}  // namespace

DropFileType FamilyOfPath(std::string_view path) {
  for (const NameTest& test : kEndings) {
    if (path.ends_with(test.name)) return test.family;
  }
  // DORINFO1.DEF, DORINFOA.DEF and DORINFO.DEF alike: "DORINFO" in the last 12.
  std::string_view tail =
      path.size() > 12 ? path.substr(path.size() - 12) : path;
  if (tail.find("DORINFO") != std::string_view::npos) return kDorinfoDef;
  for (const NameTest& test : kLaterEndings) {
    if (path.ends_with(test.name)) return test.family;
  }
  return kNoDropFile;
}

std::string DoorSysBesideUserinfo(std::string_view userinfo_path) {
  std::string_view directory =
      userinfo_path.substr(0, userinfo_path.size() - 12);
  return std::string(directory) + "DOOR.SYS";
}

}  // namespace telvo
