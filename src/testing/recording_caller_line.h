#pragma once
// The caller's line for tests that look at what was sent: a recording line,
// open from the start, put in as the call's line.

#include <memory>

#include "platform/caller_line.h"
#include "platform/recording_line.h"

namespace telvo::testing {

// Installs a fresh recording line and gives it back to look at.
inline RecordingLine& InstallRecordingLine(CallerLine& line) {
  auto recording = std::make_unique<RecordingLine>();
  RecordingLine& kept = *recording;
  line.InstallOpened(std::move(recording));
  return kept;
}

}  // namespace telvo::testing
