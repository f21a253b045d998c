/*
 * Tests that the loader turns each prefix file into its list in file order, skips values no 16-bit
 * entry can hold with a warning on the local screen, and reports unreadable files; also that
 * PrefixListed searches only from index 1.
 */
#include "service/prefix_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "errors/run_time_error.h"
#include "service/main_program.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

class PrefixListsTest : public ::testing::Test {
 protected:
  PrefixListsTest() {
    // The loader looks in the current directory, so it must be this test's directory before any
    // file is written.
    dir.Enter();
    // Turns the local display on so sysop warnings reach the console that LocalScreen reads.
    call.door.caller.LocalDisplay = -1;
  }

  // Everything on the local work area, row by row.
  std::string LocalScreen() const {
    std::string text;
    for (int row = 1; row <= 23; ++row) text += call.Row(row) + "\n";
    return text;
  }

  testing::TempDir dir;
  testing::TestDoor call;
  FaxService service{call.door};
};

TEST_F(PrefixListsTest, EachNonEmptyLineIsOneEntryInFileOrder) {
  const struct {
    std::string contents;
    PrefixList entries;  // index 0 first
  } cases[] = {
      {"555\r\n556\r\n557\r\n", {0, 555, 556, 557}},
      {"555\n556\n557", {0, 555, 556, 557}},  // LF only, no last line end
      {"555\r\n\r\n556\r\n\r\n", {0, 555, 556}},
      {"555 Springfield\r\nSpringfield\r\n", {0, 555, 0}},
      {"   \r\n", {0, 0}},  // a line of blanks is a line
      {"  -12.9\r\n+7\r\n.5\r\n-\r\n555\r\n555\r\n",
       {0, -12, 7, 0, 0, 555, 555}},
      {"32767\r\n-32768\r\n32767.99\r\n", {0, 32767, -32768, 32767}},
      {"\r\n\r\n", {0}},  // only empty lines: nothing is toll-free
      {"", {0}},
  };
  // Each case rewrites the same file and reloads, so the list must be replaced rather than
  // appended to.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    dir.Write("FAXLOCAL.TXT", c.contents);
    LoadPrefixLists(service);
    EXPECT_EQ(service.LocalPrefixes, c.entries);
  }
}

// Mixed-case names still load; FAXZONE2.TXT is absent, so its list keeps the default single entry
// 0.
TEST_F(PrefixListsTest, EachFileFillsItsOwnListAndAMissingOneKeepsZero) {
  dir.Write("faxlocal.txt", "555\r\n");
  dir.Write("FaxZone1.Txt", "201\r\n202\r\n");
  dir.Write("FAXZONE3.TXT", "301\r\n");
  LoadPrefixLists(service);

  EXPECT_EQ(service.LocalPrefixes, (PrefixList{0, 555}));
  EXPECT_EQ(service.Zone1Prefixes, (PrefixList{0, 201, 202}));
  EXPECT_EQ(service.Zone2Prefixes, (PrefixList{0, 0}));
  EXPECT_EQ(service.Zone3Prefixes, (PrefixList{0, 301}));
  EXPECT_EQ(LocalScreen().find(".TXT"), std::string::npos);
}

TEST_F(PrefixListsTest, AValueThatFitsNoEntryIsSkippedAndTheSysopIsTold) {
  dir.Write("faxzone2.txt",
            "555\r\n32768\r\n\r\n-32769 Nowhere\r\n"
            "99999999999999999999999\r\n556\r\n");
  LoadPrefixLists(service);

  EXPECT_EQ(service.Zone2Prefixes, (PrefixList{0, 555, 556}));
  const std::string screen = LocalScreen();
  for (const std::string expected :
       {"faxzone2.txt, line 2: 32768 is outside -32768 to 32767",
        "faxzone2.txt, line 4: -32769 is outside",
        "faxzone2.txt, line 5: 999999999999... is outside"}) {
    EXPECT_NE(screen.find(expected), std::string::npos) << expected << "\n"
                                                        << screen;
  }
  EXPECT_EQ(screen.find("line 1:"), std::string::npos);
}

TEST_F(PrefixListsTest, AFileThatCannotBeReadGoesToTheErrorReporter) {
  // A directory under the file's name exists but can't be read as text, so the failure must reach
  // the error reporter.
  std::filesystem::create_directory(dir / "FAXZONE1.TXT");
  try {
    LoadPrefixLists(service);
    ADD_FAILURE() << "no run-time error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.trap(), ErrorTrap::kReporter);
    EXPECT_NE(error.detail().find("FAXZONE1.TXT"), std::string::npos);
  }
}

TEST(PrefixLists, OnlyEntriesFromIndexOneAreListed) {
  EXPECT_TRUE(PrefixListed(PrefixList(2, 0), 0));  // a list without its file
  EXPECT_FALSE(PrefixListed(PrefixList{0}, 0));    // an empty list
  EXPECT_FALSE(PrefixListed(PrefixList{0, 555}, 0));
  EXPECT_TRUE(PrefixListed(PrefixList{0, 555, 556}, 556));
  EXPECT_FALSE(PrefixListed(PrefixList{0, 555, 556}, 557));
}

}  // namespace
}  // namespace telvo
