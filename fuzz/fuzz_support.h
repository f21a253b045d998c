#pragma once
// What the fuzz targets share. The door opens its files by bare name in the
// current directory, so every input runs in a scratch directory of its own;
// what a failure may legitimately look like (a damaged file is reported, not
// survived silently) is decided here once for all readers.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "dropfiles/caller_info.h"
#include "errors/door_end.h"
#include "errors/drop_file_error.h"
#include "errors/run_time_error.h"
#include "platform/clock.h"

namespace telvo::fuzz {

// The clock at start-up for readers that take one.
inline constexpr LocalTime kNow{2026, 12, 12, 10, 0, 0};

// The current directory while one input runs: a scratch directory made once
// per process and emptied for every input, so no input sees files of the
// last one. The old directory comes back afterwards, so libFuzzer's own
// relative paths (corpus, artifacts) keep working.
class ScratchDir {
 public:
  ScratchDir() : previous_(std::filesystem::current_path()) {
    // Never destroyed, so it is still there when the exit handler removes
    // the directory.
    static const std::filesystem::path& dir = *[] {
      // Memory, where there is some: the writers sync every file they write.
      std::string name = std::filesystem::is_directory("/dev/shm")
                             ? "/dev/shm/telvo-fuzz-XXXXXX"
                             : "/tmp/telvo-fuzz-XXXXXX";
      if (mkdtemp(name.data()) == nullptr) std::abort();
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
      });
      return new std::filesystem::path(name);
    }();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::filesystem::remove_all(entry.path());
    }
    std::filesystem::current_path(dir);
  }
  ~ScratchDir() { std::filesystem::current_path(previous_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  std::filesystem::path previous_;
};

inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A property the door promises was broken: stop with a message, so libFuzzer
// keeps the input as a crash.
[[noreturn]] inline void Finding(const char* what) {
  std::fprintf(stderr, "FINDING: %s\n", what);
  std::abort();
}

// Runs one step of the door over fuzzed input. The ways a damaged file may end
// the call (a run-time error for the reporter, a drop file too short or
// naming a line the door cannot take, the silent end of a caller already
// gone) give false; anything else thrown is a fault and escapes to
// libFuzzer.
template <class Step>
bool Completes(Step&& step) {
  try {
    step();
    return true;
  } catch (const RunTimeError&) {
    return false;
  } catch (const DropFileTooShort&) {
    return false;
  } catch (const UnsupportedCommType&) {
    return false;
  } catch (const DoorEnd&) {
    return false;
  }
}

// A reader and the writer of the same family: what the door writes back from
// a file it accepted, it must accept again, or the board's next call through
// the door would fail on the door's own file.
template <class Read, class Write>
void ReadWriteRead(Read read, Write write) {
  CallerInfo caller;
  if (!Completes([&] { read(caller); })) return;
  if (!Completes([&] { write(caller); })) return;
  CallerInfo again;
  if (!Completes([&] { read(again); })) {
    Finding("the door cannot read the drop file it wrote back");
  }
}

}  // namespace telvo::fuzz
