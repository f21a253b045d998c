// telvo-console [--take] NODE_DIR_OR_SOCKET: the sysop's console of a node
// whose door runs with TELVO_CONSOLE=socket, in the terminal this runs in.
// telvo-console --list DIR...: the nodes with a live console under DIRs.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console_client/attach_session.h"
#include "console_client/node_list.h"
#include "platform/console_address.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: telvo-console [--take] NODE_DIR_OR_SOCKET\n"
               "       telvo-console --list DIR...\n"
               "Ctrl-] detaches.\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace telvo;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--list") {
    if (args.size() < 2) return Usage();
    const std::vector<std::string> dirs(args.begin() + 1, args.end());
    std::fputs(FormatNodeList(FindLiveConsoles(dirs)).c_str(), stdout);
    return 0;
  }
  AttachOptions options;
  for (const std::string& arg : args) {
    if (arg == "--take") {
      options.take = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (options.socket_path.empty()) {
      options.socket_path = ConsoleSocketFor(arg);
    } else {
      return Usage();
    }
  }
  if (options.socket_path.empty()) return Usage();
  return RunAttachSession(options);
}
