// Random callers on a board of eight nodes that share one FAXUSER.DAT, each
// call checked once it is over. Bounded in calls and in time; every failure
// is kept for a replay with the seed it prints.
//
//   soak CALLS [--seed S] [--minutes M] [--keep DIR]
//   soak --replay SEED [--node N] [--keep DIR]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "soak_call.h"
#include "soak_node.h"
#include "soak_plan.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace telvo::soak;

// main makes this many SoakNode objects, one thread each in a normal run, and --node must name one
// of them.
constexpr int kNodes = 8;

// Defaults when no flags are given; Parse always replaces the seed with a random one before
// reading the arguments.
struct Options {
  long calls = 100;
  std::uint64_t seed = 0;
  bool replay = false;
  int replay_node = 1;
  double minutes = 60;
  fs::path keep = "soak-failures";
};

// Any argument not starting with '-' is the call count, so the last one wins; an unknown flag, or
// one missing its value, fails the parse. --replay sets one call, but a count given after it
// overrides that.
bool Parse(int argc, char** argv, Options& options) {
  options.seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--seed" && has_value) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--replay" && has_value) {
      options.replay = true;
      options.calls = 1;
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--node" && has_value) {
      options.replay_node = std::atoi(argv[++i]);
    } else if (arg == "--minutes" && has_value) {
      options.minutes = std::atof(argv[++i]);
    } else if (arg == "--keep" && has_value) {
      options.keep = argv[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      options.calls = std::atol(arg.c_str());
    } else {
      return false;
    }
  }
  // A count that atol reads as 0 or less, such as "abc", is rejected, as is a node outside 1 to
  // kNodes.
  return options.calls > 0 && options.replay_node >= 1 &&
         options.replay_node <= kNodes;
}

// For actions A B C with ends_after 1 and during set, the text is "A [ending during] B C -> "
// followed by the ending's name.
std::string Describe(const CallPlan& plan) {
  std::string text;
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    if (i == plan.ends_after)
      text += plan.during ? "[ending during] " : "[ending] ";
    text += std::string(ActionName(plan.actions[i])) + " ";
  }
  // An ends_after at or past the last index puts the marker after every action, and it is the
  // plain one even when during is set.
  if (plan.ends_after >= plan.actions.size()) text += "[ending] ";
  return text + "-> " + EndingName(plan.ending);
}

// Everything a replay needs, in a folder of its own.
void Keep(const fs::path& dir, const CallRecord& record) {
  // An existing folder is reused and its files truncated, so a seed that fails twice keeps only
  // its latest call.
  fs::create_directories(dir);
  std::ofstream(dir / "README")
      << "seed " << record.plan.seed << " on node " << record.node << "\n"
      << Describe(record.plan) << "\n"
      << "replay: soak --replay " << record.plan.seed << " --node "
      << record.node << "\n";
  std::ofstream failures(dir / "failures");
  for (const std::string& failure : record.failures)
    failures << failure << "\n";
  std::ofstream(dir / "typed.bin", std::ios::binary) << record.typed;
  std::ofstream(dir / "received.bin", std::ios::binary) << record.received;
  std::ofstream(dir / "DOOR.SYS.before", std::ios::binary)
      << record.drop_before;
  std::ofstream(dir / "DOOR.SYS.after", std::ios::binary) << record.drop_after;
}

// Totals for one ending; seconds is summed so the table can print the mean per call.
struct Tally {
  int calls = 0;
  int failed = 0;
  int faxes = 0;
  int uploads = 0;
  double seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: soak CALLS [--seed S] [--minutes M] [--keep DIR]\n"
                 "       soak --replay SEED [--node N] [--keep DIR]\n");
    return 2;
  }
  // All nodes sit under one board directory, so they share the FAXUSER.DAT written next, which
  // must exist before any call reads it.
  telvo::testing::TempDir board;
  std::vector<std::unique_ptr<SoakNode>> nodes;
  std::vector<std::string> names;
  for (int n = 1; n <= kNodes; ++n) {
    nodes.push_back(std::make_unique<SoakNode>(board.path(), n));
    names.push_back(nodes.back()->CallerName());
  }
  WriteAccounts(board.path(), names);

  const auto start = std::chrono::steady_clock::now();
  // A fractional minutes value such as 0.5 gives a 30-second deadline; it is checked only before a
  // call starts, so running calls finish.
  const auto deadline =
      start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(options.minutes * 60));
  // The atomic counter gives each call a distinct number across threads; the mutex guards the
  // tallies, the failure count and the printing.
  std::atomic<long> next{0};
  std::mutex lock;
  std::map<Ending, Tally> by_ending;
  int failed_calls = 0;

  auto node_loop = [&](SoakNode& node) {
    for (;;) {
      // A thread stops once the numbers reach the call count or the deadline has passed, so no
      // more than the asked number of calls run in all.
      const long call = next++;
      if (call >= options.calls || std::chrono::steady_clock::now() > deadline)
        return;
      // Seeds run on from the base seed, so a failed call's seed alone rebuilds its plan; a replay
      // uses the given seed for every call.
      const std::uint64_t seed =
          options.replay ? options.seed : options.seed + call;
      const CallRecord record = RunCall(node, MakePlan(seed));
      // RunCall runs outside the lock so the nodes call in parallel; only the bookkeeping is
      // serialised.
      std::lock_guard<std::mutex> hold(lock);
      Tally& tally = by_ending[record.plan.ending];
      ++tally.calls;
      tally.faxes += record.faxes_sent;
      tally.uploads += record.uploads;
      tally.seconds += record.seconds;
      // A failed call is kept under its seed and printed, with stdout flushed so its lines show
      // while other threads still run.
      if (record.failures.empty()) continue;
      ++tally.failed;
      ++failed_calls;
      const fs::path kept =
          options.keep / ("seed-" + std::to_string(record.plan.seed));
      Keep(kept, record);
      std::printf("FAILED call %ld on node %d, seed %llu: %s\n", call,
                  record.node, static_cast<unsigned long long>(seed),
                  Describe(record.plan).c_str());
      for (const std::string& failure : record.failures) {
        std::printf("  %s\n", failure.c_str());
      }
      std::printf("  kept in %s\n", kept.c_str());
      std::fflush(stdout);
    }
  };

  // A replay runs on the chosen node alone, in this thread; otherwise each node pulls calls from
  // the shared counter in a thread of its own.
  if (options.replay) {
    node_loop(*nodes[options.replay_node - 1]);
  } else {
    std::vector<std::thread> threads;
    for (auto& node : nodes) threads.emplace_back(node_loop, std::ref(*node));
    for (std::thread& thread : threads) thread.join();
  }

  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf("| %-10s | %6s | %6s | %7s | %6s | %8s |\n", "ending", "calls",
              "failed", "uploads", "faxes", "avg s");
  Tally total;
  // The map orders rows by Ending value, and only endings that had a call get a row, so the mean
  // never divides by zero.
  for (const auto& [ending, tally] : by_ending) {
    std::printf("| %-10s | %6d | %6d | %7d | %6d | %8.1f |\n",
                EndingName(ending), tally.calls, tally.failed, tally.uploads,
                tally.faxes, tally.seconds / tally.calls);
    total.calls += tally.calls;
    total.failed += tally.failed;
    total.uploads += tally.uploads;
    total.faxes += tally.faxes;
  }
  // The total row leaves the average blank; the wall time in the line below stands for the whole
  // run.
  std::printf("| %-10s | %6d | %6d | %7d | %6d | %8s |\n", "all", total.calls,
              total.failed, total.uploads, total.faxes, "");
  std::printf("%d calls on %d nodes in %.0f s, seed %llu: %d failed\n",
              total.calls, options.replay ? 1 : kNodes, wall,
              static_cast<unsigned long long>(options.seed), failed_calls);
  // Exits 0 only when at least one call ran and none failed; a deadline too short for any call to
  // start gives 1.
  return failed_calls == 0 && total.calls > 0 ? 0 : 1;
}
