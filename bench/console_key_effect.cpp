// How long a sysop waits to see a key act: from Home leaving the sysop's
// terminal to the help bar (or the status line it gives way to) arriving
// there. Through telvo-console and the node's console socket, beside the
// same key on a local console, key by key, on two doors at the menu.

#include <sched.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "console_client_process.h"
#include "demo_node.h"
#include "door_process.h"

namespace {

using telvo::e2e::ConsoleClientProcess;
using telvo::e2e::DoorOptions;
using telvo::e2e::DoorProcess;
namespace bench = telvo::bench;

constexpr int kKeys = 200;
constexpr int kWarmUpKeys = 10;
constexpr std::string_view kHome = "\x1b[H";
// Either of the two rows that Home swaps in makes its effect seen.
constexpr std::string_view kHelpBar = "F10=Chat";
constexpr std::string_view kStatusLine = "HOME=Help";

bool Shows(const std::string& bytes, std::size_t from) {
  return bytes.find(kHelpBar, from) != std::string::npos ||
         bytes.find(kStatusLine, from) != std::string::npos;
}

double LocalMillis(DoorProcess& door) {
  const std::size_t from = door.console_bytes().size();
  const bench::SteadyTime sent = bench::Now();
  door.SysopTypes(kHome);
  if (!door.PumpUntil([&] { return Shows(door.console_bytes(), from); }, 5000))
    throw std::runtime_error("no effect on the local console");
  return bench::MillisBetween(sent, bench::Now());
}

double SocketMillis(ConsoleClientProcess& sysop) {
  sysop.Drain();
  const std::size_t from = sysop.bytes().size();
  const bench::SteadyTime sent = bench::Now();
  sysop.Types(kHome);
  if (!sysop.AwaitOutput(
          [&](const std::string& bytes) { return Shows(bytes, from); }, 5000))
    throw std::runtime_error("no effect through the socket");
  return bench::MillisBetween(sent, bench::Now());
}

}  // namespace

int main() {
  // Everything on one processor, as key_echo does, so that placement does
  // not decide the ratio.
  const int processor = sched_getcpu();
  if (processor >= 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  bench::Node local_node, socket_node;
  DoorProcess local(local_node.path(),
                    DoorOptions{.arguments = {"TELVO.CFG"}, .environment = {}});
  DoorProcess remote(socket_node.path(),
                     DoorOptions{.arguments = {"TELVO.CFG"},
                                 .environment = {{"TELVO_CONSOLE", "socket"}},
                                 .console = false});
  if (!StartUpToMenu(local) || !StartUpToMenu(remote)) return 1;
  ConsoleClientProcess sysop({socket_node.path()});
  if (!sysop.AwaitBytes(kStatusLine, 0, 15000)) return 1;

  std::vector<double> local_ms, socket_ms;
  for (int i = 0; i < kWarmUpKeys + kKeys; ++i) {
    const double by_local = LocalMillis(local);
    const double by_socket = SocketMillis(sysop);
    if (i < kWarmUpKeys) continue;
    local_ms.push_back(by_local);
    socket_ms.push_back(by_socket);
  }

  for (const auto& [name, share] :
       {std::pair<const char*, double>{"median", 0.5},
        {"99th percentile", 0.99}}) {
    const double measured = bench::Percentile(socket_ms, share);
    const double baseline = bench::Percentile(local_ms, share);
    const double ratio = measured / baseline;
    bench::PrintRow({
        .figure = std::string("sysop key to effect by socket, ") + name +
                  " of " + std::to_string(kKeys),
        .measured = bench::Millis(measured),
        .baseline = bench::Millis(baseline) + " (local)",
        .comparison = bench::Ratio(ratio),
        .goal = "at most 2x",
        .met = ratio <= 2.0,
    });
  }
  return 0;
}
