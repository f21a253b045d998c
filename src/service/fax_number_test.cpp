/*
 * Table tests for the fax-number helpers: prefix parsing over odd and oversized input, the zone
 * rules for long distance and charging, and that the shown and dialled strings copy the parts
 * verbatim.
 */
#include "service/fax_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace telvo {
namespace {

TEST(FaxNumber, PrefixValueIsTheWholeNumberTheTextBeginsWith) {
  const struct {
    std::string typed;
    std::int32_t value;
  } cases[] = {
      {"555", 555},
      {"000", 0},
      {"007", 7},
      {" 55", 55},
      {"  5", 5},
      {"5a5", 5},
      {"5.9", 5},
      {".55", 0},
      {"abc", 0},
      {"", 0},
      {"-12", -12},
      {"+12", 12},
      {"-", 0},
      {"$(r", 0},
      {";rm", 0},
      {"1e2", 1},
      {"\t55", 0},
      {std::string(40, '9'), std::numeric_limits<std::int32_t>::max()},
      {"-" + std::string(40, '9'), -std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : cases) {
    // The input is printed in quotes on failure, since several cases differ only by blanks, tabs
    // or a sign.
    EXPECT_EQ(PrefixValue(c.typed), c.value) << '"' << c.typed << '"';
  }
}

// Zone 3 is the odd one: inside a zone, but charged like a long-distance call.
TEST(FaxNumber, WhichAreaCodesAreLongDistanceAndWhichAreCharged) {
  ServiceSettings settings;
  settings.AreaCode1 = "215";
  settings.AreaCode2 = "610";
  settings.AreaCode3 = "717";
  const struct {
    std::string area;
    bool long_distance;
    // The charge expected with toll_free false; with toll_free true every area must come out
    // uncharged.
    bool chargedUnlessFree;
  } cases[] = {{"", false, true},     {"800", false, false},
               {"215", false, false}, {"610", false, false},
               {"717", false, true},  {"212", true, true},
               {"21", true, true},    {"NON", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    EXPECT_EQ(IsLongDistance(c.area, settings), c.long_distance);
    EXPECT_EQ(ChargesPages(c.area, settings, false), c.chargedUnlessFree);
    EXPECT_FALSE(ChargesPages(c.area, settings, true));
  }

  // A zone configured as an empty line takes the calls without area code.
  settings.AreaCode2 = "";
  // With AreaCode2 empty, an empty area code now matches a zone and is no longer charged.
  EXPECT_FALSE(ChargesPages("", settings, false));
  settings.AreaCode1 = settings.AreaCode2 = settings.AreaCode3 = "NONE";
  // Once no zone holds 215, it counts as long distance like any other code.
  EXPECT_TRUE(IsLongDistance("215", settings));
}

TEST(FaxNumber, DestinationAndDialStringKeepThePartsAsTyped) {
  EXPECT_EQ(FaxDestination("", "555", "1234"), "555-1234");
  EXPECT_EQ(FaxDestination("215", "555", "1234"), "215-555-1234");
  EXPECT_EQ(FaxDialString(true, "215", "555", "1234"), "12155551234");
  EXPECT_EQ(FaxDialString(false, "215", "555", "1234"), "2155551234");
  EXPECT_EQ(FaxDialString(true, "", "555", "1234"), "15551234");
  EXPECT_EQ(FaxDialString(false, "", "555", "1234"), "5551234");
  // Shell characters come through untouched, since the dial string is plain concatenation.
  EXPECT_EQ(FaxDialString(false, "'; ", "$(r", "m -r"), "'; $(rm -r");
}

}  // namespace
}  // namespace telvo
