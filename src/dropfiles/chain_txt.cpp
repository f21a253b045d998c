#include "dropfiles/chain_txt.h"

#include <cstdint>
#include <limits>
#include <string>

#include "dropfiles/drop_lines.h"
#include "dropfiles/text_file.h"
#include "errors/run_time_error.h"
#include "files/paths.h"

namespace telvo {
namespace {

// The last line the door uses; the rest is the board's business.
constexpr std::size_t kChainLines = 29;

// A line of seconds as whole minutes, which must fit a minute field.
std::int16_t Minutes(const DropLines& in, int number, const std::string& path) {
  const std::int64_t minutes = in.Carried(number) / 60;
  if (minutes < std::numeric_limits<std::int16_t>::min() ||
      minutes > std::numeric_limits<std::int16_t>::max()) {
    throw RunTimeError(kErrOverflow,
                       path + " line " + std::to_string(number) + ": " +
                           std::to_string(minutes) +
                           " minutes is out of range (-32768 to 32767)");
  }
  return static_cast<std::int16_t>(minutes);
}

}  // namespace

void GetChainTxt(CallerInfo& caller) {
  caller.DropFileType = kChainTxt;
  const std::string path = ResolvePath(caller.DropFilePath);
  const DropLines in(path, ReadTextLines(path, kChainLines, FileEnd::kCtrlZ));

  caller.FullName = in.Text(3);
  caller.LastDateOn = in.Text(8);
  caller.SecurityLevel = in.Int32(11);
  caller.IsSysop = in.Int16(13);
  if (in.Text(14).find('1') != std::string::npos) caller.ColorOn = -1;
  caller.MinutesLeft = Minutes(in, 16, path);
  // A call at the board's own keyboard has "KB" for its rate.
  caller.BaudRate =
      in.Text(20).find("KB") != std::string::npos ? "LOCAL" : in.Text(20);
  caller.ComPort = in.Int16(21);
  caller.TimeUsed = Minutes(in, 25, path);
  caller.Uploads = in.Int32(27);
  caller.Downloads = in.Int32(29);
  caller.NodeNumber = 1;
  caller.LocalDisplay = -1;
}

}  // namespace telvo
