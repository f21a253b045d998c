/*
 * Tests CheckUploadName from inside a scratch directory, so its check for names already present
 * looks only at entries the test made. The first test runs names through the plain-name rule,
 * including the length limit and path, shell and control characters. The second test makes a file,
 * a directory and a link to a missing target, then checks the door's own names and the names
 * already present. It ends by checking that the existing file's contents are unchanged.
 */
#include "service/upload_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

namespace telvo {
namespace {

using namespace std::literals;

TEST(UploadName, OnlyABarePlainNameIsAccepted) {
  testing::TempDir dir;
  // The check resolves names against the current directory. Here that directory is empty, so no
  // case in this table can be refused as kTaken.
  dir.Enter();
  // Each case pairs a name with its expected verdict. 255 'A's pass and 256 fail, which pins the
  // limit at kMaxUploadNameLength. "LETTER." passes because only a leading dot or a ".." is
  // refused. "A\0B" needs the s suffix to keep the NUL and B; without it the name would be plain
  // "A".
  const struct {
    std::string name;
    UploadNameVerdict verdict;
  } cases[] = {
      {"LETTER.TXT", UploadNameVerdict::kAccepted},
      {"MY_FAX-2.TXT", UploadNameVerdict::kAccepted},
      {"README", UploadNameVerdict::kAccepted},
      {"LETTER.", UploadNameVerdict::kAccepted},
      {std::string(kMaxUploadNameLength, 'A'), UploadNameVerdict::kAccepted},
      {std::string(kMaxUploadNameLength + 1, 'A'),
       UploadNameVerdict::kNotPlain},
      {"", UploadNameVerdict::kNotPlain},
      {"../x", UploadNameVerdict::kNotPlain},
      {"..", UploadNameVerdict::kNotPlain},
      {"A..TXT", UploadNameVerdict::kNotPlain},
      {"/etc/passwd", UploadNameVerdict::kNotPlain},
      {"SUB/FILE", UploadNameVerdict::kNotPlain},
      {"C:\\FAX.TXT", UploadNameVerdict::kNotPlain},
      {"-rf", UploadNameVerdict::kNotPlain},
      {".PROFILE", UploadNameVerdict::kNotPlain},
      {"a;b", UploadNameVerdict::kNotPlain},
      {"$(id)", UploadNameVerdict::kNotPlain},
      {"`id`", UploadNameVerdict::kNotPlain},
      {"A|B", UploadNameVerdict::kNotPlain},
      {"A>B", UploadNameVerdict::kNotPlain},
      {"*.TXT", UploadNameVerdict::kNotPlain},
      {"MY FILE.TXT", UploadNameVerdict::kNotPlain},
      {"A\tB", UploadNameVerdict::kNotPlain},
      {"A\rB", UploadNameVerdict::kNotPlain},
      {"A\0B"s, UploadNameVerdict::kNotPlain},
      {"\x8E.TXT", UploadNameVerdict::kNotPlain},  // code page 437, not ASCII
  };
  for (const auto& c : cases) {
    // One loop checks every case, so the trace names the case that failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckUploadName(c.name), c.verdict);
  }
}

// An upload under one of these names would be read as the door's own file by
// this node or another, or replace a caller's earlier file.
TEST(UploadName, TheDoorsOwnNamesAndNamesAlreadyHereAreRefused) {
  testing::TempDir dir;
  dir.Enter();
  // The file is lower case and is then asked for as OLD.TXT and old.txt, so both spellings must be
  // found taken.
  dir.Write("old.txt", "kept");
  std::filesystem::create_directory(dir / "Folder");
  // DANGLING must count as taken even though following the link finds nothing.
  ASSERT_EQ(symlink("/nonexistent/target", (dir / "dangling").c_str()), 0);
  const struct {
    std::string name;
    UploadNameVerdict verdict;
  } cases[] = {
      {"FAXLOCAL.TXT", UploadNameVerdict::kDoorsOwn},
      {"faxzone3.txt", UploadNameVerdict::kDoorsOwn},
      {"FAXUSER.DAT", UploadNameVerdict::kDoorsOwn},
      {"FAXUSER.BAK", UploadNameVerdict::kDoorsOwn},
      {"BITFAX", UploadNameVerdict::kDoorsOwn},
      {"BITFAXTX.LOG", UploadNameVerdict::kDoorsOwn},
      {"HINGEX.ERR", UploadNameVerdict::kDoorsOwn},
      {"ZMD.BAT", UploadNameVerdict::kDoorsOwn},
      {"xmdcrc.bat", UploadNameVerdict::kDoorsOwn},
      {"TELVOWLC.ANS", UploadNameVerdict::kDoorsOwn},
      {"INSTRUCT.TXT", UploadNameVerdict::kDoorsOwn},
      {"OLD.TXT", UploadNameVerdict::kTaken},
      {"old.txt", UploadNameVerdict::kTaken},
      {"FOLDER", UploadNameVerdict::kTaken},
      {"DANGLING", UploadNameVerdict::kTaken},
      {"NEW.TXT", UploadNameVerdict::kAccepted},
      {"BITFAX.TXT", UploadNameVerdict::kAccepted},
  };
  // BITFAX.TXT is expected to pass, so the door's names must match whole, not as a prefix.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckUploadName(c.name), c.verdict);
  }
  // Checking a taken name must neither write nor truncate the file already there.
  EXPECT_EQ(dir.Read("old.txt"), "kept");
}

}  // namespace
}  // namespace telvo
