#pragma once
// One text drop file in a scratch node directory, read and written back
// through a family's reader and writer. The board writes the name in lower
// case and the configuration names it in upper, so every read goes through
// the door's case-blind lookup and every write must land on the board's name.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "dropfiles/caller_info.h"
#include "errors/run_time_error.h"
#include "testing/temp_dir.h"

namespace telvo::testing {

class NodeDropFile {
 public:
  using Reader = std::function<void(CallerInfo&)>;
  using Writer = std::function<void(const CallerInfo&)>;

  // name as the configuration gives it ("CALLINFO.BBS"); a family that the
  // door never writes back has no writer.
  NodeDropFile(const std::string& name, Reader read, Writer write = {})
      : name_(name),
        board_name_(name),
        read_(std::move(read)),
        write_(std::move(write)) {
    for (char& c : board_name_) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }

  // The file's path as the configuration names it.
  std::string Path() const { return dir.path() + "/" + name_; }
  // The file under the board's name, as it is now.
  std::string Contents() const { return dir.Read(board_name_); }
  void Put(const std::string& bytes) const { dir.Write(board_name_, bytes); }

  // Puts the bytes as the board's file and reads them; reading never changes
  // the file.
  CallerInfo Read(const std::string& bytes) const {
    Put(bytes);
    CallerInfo caller;
    caller.DropFilePath = Path();
    read_(caller);
    EXPECT_EQ(Contents(), bytes) << "reading changed the file";
    return caller;
  }

  // Writes the caller back as the door does when the call ends.
  void Write(const CallerInfo& caller) const { write_(caller); }

  // Reads the bytes and writes them back with nothing changed by the call.
  std::string RoundTrip(const std::string& bytes) const {
    CallerInfo caller = Read(bytes);
    caller.TimeLeft = caller.MinutesLeft;
    Write(caller);
    return Contents();
  }

  // The run-time error number reading the bytes raises, 0 for none; the file
  // is left as it was either way.
  int ErrorReading(const std::string& bytes) const {
    try {
      Read(bytes);
    } catch (const RunTimeError& error) {
      EXPECT_EQ(Contents(), bytes) << "a failed read changed the file";
      return error.number();
    }
    return 0;
  }

  // The run-time error number reading the file at path raises (one that is
  // not there, say), 0 for none.
  int ErrorReadingFrom(const std::string& path) const {
    CallerInfo caller;
    caller.DropFilePath = path;
    try {
      read_(caller);
    } catch (const RunTimeError& error) {
      return error.number();
    }
    return 0;
  }

  TempDir dir;

 private:
  std::string name_, board_name_;
  Reader read_;
  Writer write_;
};

}  // namespace telvo::testing
