/*
 * Reports a fatal run-time error to the sysop and ends the call. ErrorMessage looks the number up
 * in a fixed table. ReportError forces the local screen visible, rings and shows the message and
 * any detail, waits two seconds and writes the log line. It then throws DoorEnd, so it never
 * returns.
 */
#include "screen/error_reporter.h"

#include "errors/door_end.h"
#include "lowlevel/colour_attribute.h"
#include "lowlevel/delay.h"
#include "screen/error_log.h"

namespace telvo {
namespace {

struct ErrorText {
  std::int16_t number;
  std::string_view message;
};

// Searched linearly by ErrorMessage; numbers not listed get the default text.
constexpr ErrorText kErrorTexts[] = {
    {5, "Illegal Function Call"},
    {6, "Overflow"},
    {7, "Out of Memory"},
    {9, "Subscript out of range"},
    {11, "Division by Zero"},
    {13, "Type Mismatch"},
    {14, "Out of String Space"},
    {24, "Device Timeout"},
    {52, "Bad File Number"},
    {53, "File not found"},
    {54, "Bad File Mode"},
    {55, "File already OPEN"},
    {57, "Device I/O Error"},
    {58, "File Already Exists"},
    {61, "Disk Full"},
    {62, "Input Past End"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

// Control characters in a detail (a file name from a drop file, say) must not
// reach the sysop's terminal as controls.
std::string Printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text)
    out += (c < 32 || c == 127) ? '?' : static_cast<char>(c);
  return out;
}

}  // namespace

std::string_view ErrorMessage(std::int16_t number) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.number == number) return entry.message;
  }
  return "Undefined error";
}

void ReportError(Display& display, std::int16_t number, std::int16_t location,
                 std::string_view detail) {
  Console& console = display.console;
  // The sysop must see this even with the local display switched off.
  display.caller.LocalDisplay = -1;
  console.SetVisible(true);

  console.SetAttribute(ColourAttribute(28, 0));
  console.Bell();
  console.Write("\r\n");
  console.Write(ErrorMessage(number));
  console.SetAttribute(ColourAttribute(15, 0));
  console.Write("  Aborting.......\r\n");
  if (!detail.empty()) console.Write(Printable(detail) + "\r\n");
  // The message stays on screen for two seconds between the two bells.
  DelaySeconds(display.clock, 2);
  console.Bell();

  // Only the number, the location and the time are logged; the detail is not.
  AppendErrorLog(ErrorLogLine(ErrorLogForm::kReported, number, location,
                              display.clock.Now()));
  throw DoorEnd{0};
}

}  // namespace telvo
