#pragma once
// The call's one hold on the caller's line. The screen sends through it, the
// call opens, watches and releases it; nothing else keeps the line. A layer
// that changes what crosses the line (a character set, say) wraps the line
// where Install takes it in.

#include <memory>
#include <utility>

#include "platform/line.h"

namespace telvo {

class CallerLine {
 public:
  // The line the call will use; it is in use once opened.
  void Install(std::unique_ptr<Line> line) {
    line_ = std::move(line);
    in_use_ = false;
  }
  // A line that is open already (a test's recording line) is in use at once.
  void InstallOpened(std::unique_ptr<Line> line) {
    line_ = std::move(line);
    in_use_ = line_ != nullptr;
  }
  bool Installed() const { return line_ != nullptr; }

  // Takes the installed line over, again after a release too. Only a line
  // that opened is in use: a failed open leaves nothing to send to.
  void Open() {
    if (!line_) return;
    line_->Open();
    in_use_ = true;
  }
  // Gives the line back to the board as it was found. Every ending calls it,
  // so it may come more than once; a closed line closes again harmlessly.
  void Release() {
    if (!line_) return;
    line_->DisarmCarrierWatch();
    line_->Close();
    in_use_ = false;
  }

  // The line while the call has it: opened and not given back.
  Line* get() const { return in_use_ ? line_.get() : nullptr; }
  Line* operator->() const { return get(); }
  Line& operator*() const { return *get(); }
  explicit operator bool() const { return in_use_; }

 private:
  std::unique_ptr<Line> line_;
  bool in_use_ = false;
};

}  // namespace telvo
