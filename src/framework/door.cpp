#include "framework/door.h"

namespace telvo {

void Door::OpenLine() {
  if (!line) line = platform.make_line(caller.ComPort);
  if (!line) return;  // port 0: there is no line to open
  line->Open();
  display.line = line.get();
}

void Door::ReleaseLine() {
  if (!line) return;
  line->DisarmCarrierWatch();
  line->Close();
  display.line = nullptr;
}

}  // namespace telvo
