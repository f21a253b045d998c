/*
 * Checks the command-line helpers against an environment that knows only the IRQ variable.
 */
#include "framework/command_line.h"

#include <gtest/gtest.h>

namespace telvo {
namespace {

// Builds an Environment that gives the value for IRQ and an empty text for every other name.
Environment WithIrq(std::string value) {
  return [value](const std::string& name) {
    return name == "IRQ" ? value : std::string();
  };
}

TEST(CommandLine, ArgumentsBecomeOneUpperCasedText) {
  const char* argv[] = {"telvo", "  node1/telvo.cfg", "/3"};
  EXPECT_EQ(ArgumentText(3, argv), "NODE1/TELVO.CFG /3");
  const char* bare[] = {"telvo"};
  EXPECT_EQ(ArgumentText(1, bare), "");
}

TEST(CommandLine, ConfigurationPathAndInterruptLine) {
  struct Case {
    std::string arguments, irq_variable, path;
    bool has_irq;
    std::int16_t irq;
  } cases[] = {
      {"TELVO.CFG /3", "", "TELVO.CFG", true, 3},
      {"TELVO.CFG /%IRQ%", "4", "TELVO.CFG", true, 4},
      {"TELVO.CFG /12", "", "TELVO.CFG", true, 1},
      {"TELVO.CFG /", "", "TELVO.CFG", true, 0},
      {"TELVO.CFG /X", "", "TELVO.CFG", true, 0},
      {"TELVO.CFG /%IRQ%", "", "TELVO.CFG", true, 0},
      {"TELVO.CFG", "", "TELVO.CFG", false, 0},
      // Without a blank the slash belongs to the file name.
      {"NODE/TELVO.CFG", "", "NODE/TELVO.CFG", true, 0},
  };
  // irq is set to 0 before each case, so when the call returns false and leaves irq alone, the
  // row's expected 0 is still checked. The path check and the interrupt check use the same
  // arguments, which shows how the two helpers split one text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(ConfigurationPath(c.arguments), c.path);
    std::int16_t irq = 0;
    EXPECT_EQ(InterruptLine(c.arguments, WithIrq(c.irq_variable), irq),
              c.has_irq);
    EXPECT_EQ(irq, c.irq);
  }
}

}  // namespace
}  // namespace telvo
