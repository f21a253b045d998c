#include "framework/door.h"

namespace telvo {

void Door::OpenLine() {
  if (!line().Installed()) line().Install(platform.make_line(caller.ComPort));
  line().Open();  // port 0 made no line: there is nothing to open
}

void Door::ReleaseLine() { line().Release(); }

}  // namespace telvo
