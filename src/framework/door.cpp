/*
 * Wraps each line it installs in a CharsetLine, so that UseCharacterSet can later switch the
 * character set on the line that is already in use.
 */
#include "framework/door.h"

#include "platform/charset_line.h"

namespace telvo {

void Door::InstallLine(std::unique_ptr<Line> made) {
  // A null line, which comes from port 0, is installed as it is, without the wrapper.
  if (made) made = std::make_unique<CharsetLine>(std::move(made));
  line().Install(std::move(made));
}

void Door::OpenLine() {
  if (!line().Installed()) InstallLine(platform.make_line(caller.ComPort));
  line().Open();  // port 0 made no line: there is nothing to open
}

void Door::ReleaseLine() { line().Release(); }

void Door::UseCharacterSet(CharacterSet set) {
  caller.Charset = set;
  // The cast gives null when there is no line or when the line has no wrapper, and then only the
  // caller record changes.
  if (auto* charset_line = dynamic_cast<CharsetLine*>(line().get())) {
    charset_line->UseCharacterSet(set);
  }
}

}  // namespace telvo
