/*
 * Sets up one node directory of the soak board and answers for it. The constructor copies the
 * demo's files in and writes the configuration, the prefix lists and a quit-ending DOOR.SYS. It
 * links FAXUSER.DAT to the board's shared file. Only after all that does it snapshot the
 * directory's names with Listing, so own_files() is what a freshly set-up node holds. DoorSys
 * builds each call's drop file from the sample, stamped with this node's number and caller.
 */
#include "soak_node.h"

#include <fstream>

#include "testing/door_sys_fixture.h"
#include "testing/temp_dir.h"

namespace telvo::soak {
namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

SoakNode::SoakNode(const fs::path& board, int number)
    : dir_(board / ("node" + std::to_string(number))), number_(number) {
  fs::create_directories(dir_);
  const fs::path demo = TELVO_DEMO_DIR;
  for (const char* name : {"TELVOWLC.ANS", "TELVOWLC.ASC", "INSTRUCT.TXT",
                           "XMDCRC.BAT", "XMD1K.BAT", "XM1KG.BAT", "YMD.BAT",
                           "YMD1KG.BAT", "ZMD.BAT", "BITFAX", "fax-pages"}) {
    // fax-pages is a link in the demo: the node gets the file itself.
    fs::copy_file(fs::canonical(demo / name), dir_ / name,
                  fs::copy_options::overwrite_existing);
  }
  WriteFile(dir_ / "TELVO.CFG",
            testing::CrLfLines({"DOOR.SYS", "Soak Board", "Bob", "Sysop", "TXT",
                                "503", "206", "360"}));
  WriteFile(dir_ / "FAXLOCAL.TXT", testing::CrLfLines({"555"}));
  WriteFile(dir_ / "FAXZONE1.TXT", testing::CrLfLines({"556"}));
  WriteFile(dir_ / "FAXZONE2.TXT", testing::CrLfLines({"558"}));
  WriteFile(dir_ / "FAXZONE3.TXT", testing::CrLfLines({"557"}));
  // The relative target resolves from the node directory, so every node's link lands on the same
  // file in the board directory; that file need not exist yet.
  fs::create_symlink("../FAXUSER.DAT", dir_ / "FAXUSER.DAT");
  WriteFile(dir_ / "DOOR.SYS", DoorSys(Ending::kQuit));
  own_files_ = Listing(dir_);
  // outbox is added by name though it is not created here, so its later appearance counts as the
  // node's own.
  own_files_.insert("outbox");
}

std::string SoakNode::CallerName() const {
  return "SOAK CALLER " + std::to_string(number_);
}

std::string SoakNode::DoorSys(Ending ending) const {
  std::vector<std::string> lines = testing::SampleDoorSys();
  lines[0] = "COM2:";  // the harness hands the caller's line down as COM2
  lines[3] = std::to_string(number_);
  lines[9] = CallerName();
  lines[25] = "57";  // not the board's sysop, record 1
  if (ending == Ending::kTimeLimit) {
    lines[17] = "360";
    lines[18] = "6";
  }
  return testing::JoinCrLf(lines);
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code error;
  // With the error_code overload, a missing or unreadable directory gives an empty set instead of
  // throwing.
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace telvo::soak
