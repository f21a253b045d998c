// How long the start of a call spends finding the caller's account when the
// board has many: LookupAccount of the last caller in FAXUSER.DAT, against
// reading the same file once with read(2). Record numbers are 16-bit, so the
// last of 100,000 callers reads every record and then ends in Overflow; the
// last of 32,767 (the most the door can number) is a lookup that succeeds.
// Google Benchmark runs the repetitions of all four in random order, so a
// noisy moment hurts both sides of a comparison alike.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench_support.h"
#include "errors/run_time_error.h"
#include "service/account_file.h"
#include "testing/temp_dir.h"
#include "testing/test_door.h"

namespace {

namespace bench = telvo::bench;

// One FAXUSER.DAT per size, each in a directory of its own because the door
// opens the file by its bare name.
struct AccountDir {
  explicit AccountDir(int records) : records(records) {
    dir.Write("FAXUSER.DAT",
              bench::AccountFileBytes(records, bench::NodeCallerName()));
  }
  int records;
  telvo::testing::TempDir dir;
};

AccountDir& Dir(int records) {
  static std::map<int, AccountDir> dirs;
  return dirs.try_emplace(records, records).first->second;
}

void BM_LookupAccount(benchmark::State& state) {
  AccountDir& accounts = Dir(static_cast<int>(state.range(0)));
  if (chdir(accounts.dir.path().c_str()) != 0) state.SkipWithError("chdir");
  telvo::testing::TestDoor test;
  test.door.caller.FullName = bench::NodeCallerName();
  telvo::FaxService service(test.door);
  for (auto _ : state) {
    try {
      telvo::LookupAccount(service);
    } catch (const telvo::RunTimeError& error) {
      // Beyond record 32,767 the caller cannot be numbered.
      if (error.number() != telvo::kErrOverflow) throw;
    }
    benchmark::DoNotOptimize(service.AccountBuffer);
  }
}

// The file read once from start to end, in the buffer size `cat` uses.
void BM_ReadFile(benchmark::State& state) {
  AccountDir& accounts = Dir(static_cast<int>(state.range(0)));
  const std::string path = accounts.dir / "FAXUSER.DAT";
  static char buffer[128 * 1024];
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A failed open would time nothing; better no figure than a wrong one.
    if (fd < 0) {
      state.SkipWithError("open");
      break;
    }
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
      benchmark::DoNotOptimize(buffer);
    }
    close(fd);
  }
}

BENCHMARK(BM_LookupAccount)
    ->Arg(100000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFile)->Arg(100000)->Arg(32767)->Unit(benchmark::kMillisecond);

// Keeps the median of each benchmark's repetitions, by name.
class MedianCollector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) throw std::runtime_error(run.error_message);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> medians;  // milliseconds
};

}  // namespace

int main() {
  std::string flags[] = {"lookup_account", "--benchmark_repetitions=15",
                         "--benchmark_enable_random_interleaving=true",
                         "--benchmark_min_time=0.05"};
  char* argv[] = {flags[0].data(), flags[1].data(), flags[2].data(),
                  flags[3].data()};
  int argc = 4;
  benchmark::Initialize(&argc, argv);
  MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  for (const auto& [records, label] :
       {std::pair<int, const char*>{
            100000, "LookupAccount, last of 100,000 (Overflow)"},
        {32767, "LookupAccount, last of 32,767 (found)"}}) {
    std::string arg = "/";
    arg += std::to_string(records);
    const double lookup = collector.medians.at("BM_LookupAccount" + arg);
    const double read_once = collector.medians.at("BM_ReadFile" + arg);
    const double ratio = lookup / read_once;
    bench::PrintRow({
        .figure = label,
        .measured = bench::Millis(lookup),
        .baseline = bench::Millis(read_once) + " (read)",
        .comparison = bench::Ratio(ratio),
        .goal = "at most 2x",
        .met = ratio <= 2.0,
    });
  }
  return 0;
}
