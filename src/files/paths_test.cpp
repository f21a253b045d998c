/*
 * Tests ResolvePath in a fresh temporary tree that SetUp builds and TearDown removes. The tree
 * holds a lowercase node directory and four names that differ only in case.
 */
#include "files/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace telvo {
namespace {

namespace fs = std::filesystem;

class Paths : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/telvo-paths-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    fs::create_directories(root_ + "/node1/Sub");
    // In byte order MIXED.TXT comes before MiXeD.tXt, Mixed.TXT and mixed.txt, which gives the
    // tie-break cases.
    for (const char* file : {"node1/door.sys", "node1/Sub/x.dat", "Mixed.TXT",
                             "mixed.txt", "MIXED.TXT", "MiXeD.tXt"}) {
      std::ofstream(root_ + "/" + file) << "x";
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string root_;
};

TEST_F(Paths, MatchesEachComponentWithoutRegardToCase) {
  struct Case {
    std::string given, expected;
  } cases[] = {
      {"/NODE1/DOOR.SYS", "/node1/door.sys"},
      {"/node1/door.sys", "/node1/door.sys"},
      {"\\NODE1\\SUB\\X.DAT", "/node1/Sub/x.dat"},
      {"//Node1//Door.Sys", "/node1/door.sys"},
      // Not there in any case: kept as written, so it is created that way.
      {"/NODE1/NEW.LOG", "/node1/NEW.LOG"},
      {"/NODE2/DOOR.SYS", "/NODE2/DOOR.SYS"},
      // The exact name wins; otherwise the first in byte order.
      {"/mixed.txt", "/mixed.txt"},
      {"/MiXeD.tXt", "/MiXeD.tXt"},
      {"/mIxEd.TxT", "/MIXED.TXT"},
  };
  for (const Case& c : cases) {
    // root_ exists exactly as written, so only the components after it are matched; a failure
    // prints the given path.
    EXPECT_EQ(ResolvePath(root_ + c.given), root_ + c.expected) << c.given;
  }
}

TEST_F(Paths, RelativePathsAreLookedUpFromTheCurrentDirectory) {
  const fs::path saved = fs::current_path();
  // Relative components are looked up from the current directory, so the test moves into root_ and
  // moves back before checking.
  fs::current_path(root_);
  std::string in_node = ResolvePath("NODE1\\DOOR.SYS");
  std::string dotted = ResolvePath("./NODE1/../NODE1/SUB");
  fs::current_path(saved);
  EXPECT_EQ(in_node, "node1/door.sys");
  // Dot components are kept as written, not collapsed, but lookups still go through them, so NODE1
  // after .. is found in root_.
  EXPECT_EQ(dotted, "./node1/../node1/Sub");
}

}  // namespace
}  // namespace telvo
