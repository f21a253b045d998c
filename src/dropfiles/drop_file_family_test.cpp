/*
 * Checks FamilyOfPath on a table of upper-cased paths, and DoorSysBesideUserinfo on one path.
 */
#include "dropfiles/drop_file_family.h"

#include <gtest/gtest.h>

namespace telvo {
namespace {

// DORINFO12.DEF fails because its last 12 characters, "ORINFO12.DEF", lack "DORINFO". A suffix
// after the name, or lower case, matches nothing.
TEST(DropFileFamily, ChosenByTheEndOfThePath) {
  struct Case {
    const char* path;
    DropFileType family;
  } cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", kPcboardSys},
      {"/BBS/USERS.SYS", kUsersSys},
      {"/BBS/NODE1/DOOR.SYS", kDoorSys},
      {"/BBS/MYDOOR.SYS", kDoorSys},
      {"CALLINFO.BBS", kCallinfoBbs},
      {"/BBS/CHAIN.TXT", kChainTxt},
      {"C:\\BBS\\DORINFO1.DEF", kDorinfoDef},
      {"C:\\BBS\\DORINFOA.DEF", kDorinfoDef},
      {"DORINFO.DEF", kDorinfoDef},
      {"C:\\BBS\\DORINFO12.DEF", kNoDropFile},
      {"/BBS/SFDOORS.DAT", kSfdoorsDat},
      {"/BBS/USERINFO.DAT", kUserinfoDat},
      {"/BBS/GTUSER.BBS", kGtuserBbs},
      {"/BBS/door.sys",
       kNoDropFile},  // the path is upper-cased before the test
      {"/BBS/DOOR32.SYS", kDoor32Sys},
      {"/BBS/NODE1/MYDOOR32.SYS", kDoor32Sys},
      {"/BBS/DOOR32.SYS.BAK", kNoDropFile},
      {"/BBS/TEMP/NODE1/BBSDEV.DRP", kBbsdevDrp},
      {"/BBS/BBSDEV.DRP.OLD", kNoDropFile},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FamilyOfPath(c.path), c.family) << c.path;
  }
  // The last 12 characters, USERINFO.DAT, are cut and DOOR.SYS is appended, so the trailing
  // separator stays.
  EXPECT_EQ(DoorSysBesideUserinfo("/BBS/NODE2/USERINFO.DAT"),
            "/BBS/NODE2/DOOR.SYS");
}

}  // namespace
}  // namespace telvo
