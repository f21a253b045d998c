#pragma once
// A run-time failure (file not found, input past end, overflow ...) travels as
// an exception carrying its error number and location. The innermost module
// that owns a trap tags it on the way out; the call's top level then hands it
// to the trap's handler (the error reporter, with or without the framework's
// banner).

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace telvo {

// Error numbers the door raises itself; the reporter knows their messages.
enum ErrorNumber : std::int16_t {
  kErrIllegalFunctionCall = 5,
  kErrOverflow = 6,
  kErrTypeMismatch = 13,
  kErrOutOfStringSpace = 14,
  kErrFileNotFound = 53,
  kErrDeviceIo = 57,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrBadRecordNumber = 63,
  kErrBadFileName = 64,
  kErrPermissionDenied = 70,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
};

// Which module trap catches the failure.
enum class ErrorTrap {
  kUnset,      // no trap has seen it yet
  kReporter,   // straight to the error reporter
  kFramework,  // the framework's big "ERROR!" first, then the reporter
};

class RunTimeError : public std::exception {
 public:
  RunTimeError(std::int16_t number, std::string detail,
               std::int16_t location = 0)
      : number_(number), location_(location), detail_(std::move(detail)) {}

  std::int16_t number() const { return number_; }
  std::int16_t location() const { return location_; }
  ErrorTrap trap() const { return trap_; }
  // What went wrong in words a sysop can act on (the file and the system's
  // reason).
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override { return detail_.c_str(); }

  void TagTrap(ErrorTrap trap) {
    if (trap_ == ErrorTrap::kUnset) trap_ = trap;
  }

 private:
  std::int16_t number_;
  std::int16_t location_;
  std::string detail_;
  ErrorTrap trap_ = ErrorTrap::kUnset;
};

// Runs body under a module's trap: a failure that no inner trap claimed is
// claimed by this one.
template <class Body>
decltype(auto) UnderTrap(ErrorTrap trap, Body&& body) {
  try {
    return body();
  } catch (RunTimeError& error) {
    error.TagTrap(trap);
    throw;
  }
}

// Maps an errno from a failed file operation to the door's error number.
std::int16_t ErrorNumberForErrno(int err);

}  // namespace telvo
