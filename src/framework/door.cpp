#include "framework/door.h"

#include "platform/charset_line.h"

namespace telvo {

void Door::OpenLine() {
  if (!line) line = platform.make_line(caller.ComPort);
  if (!line) return;  // port 0: there is no line to open
  // Everything the door sends and reads passes the caller's character set;
  // until one is chosen, bytes go through as they are.
  if (dynamic_cast<CharsetLine*>(line.get()) == nullptr) {
    line = std::make_unique<CharsetLine>(std::move(line));
  }
  line->Open();
  display.line = line.get();
}

void Door::ReleaseLine() {
  if (!line) return;
  line->DisarmCarrierWatch();
  line->Close();
  display.line = nullptr;
}

void Door::UseCharacterSet(CharacterSet set) {
  caller.Charset = set;
  if (auto* charset_line = dynamic_cast<CharsetLine*>(line.get())) {
    charset_line->UseCharacterSet(set);
  }
}

}  // namespace telvo
