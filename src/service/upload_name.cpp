#include "service/upload_name.h"

#include <array>
#include <string>

#include "files/file_status.h"
#include "files/paths.h"
#include "lowlevel/letter_case.h"
#include "screen/error_log.h"
#include "service/account_file.h"
#include "service/prefix_lists.h"
#include "service/upload_file.h"

namespace telvo {
namespace {

bool PlainCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxUploadNameLength) return false;
  // A leading dash would be an option to the transfer program, a leading dot
  // a hidden file (or "." and "..").
  if (name.front() == '-' || name.front() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    if (!PlainCharacter(c)) return false;
  }
  return true;
}

// An upload under one of these names would be read as the door's own file
// (a prefix list that makes every number toll-free, a batch file) by this
// node or another before the fax dispatch deletes it.
bool IsDoorsOwn(std::string_view name) {
  static constexpr std::array<std::string_view, 13> kNames = {
      kAccountFileName, kAccountTempName, kAccountBackupName, kLocalPrefixFile,
      kZone1PrefixFile, kZone2PrefixFile, kZone3PrefixFile,   kErrorLogName,
      "BITFAX",         "BITFAXTX.LOG",   "TELVOWLC.ANS",     "TELVOWLC.ASC",
      "INSTRUCT.TXT"};
  for (std::string_view own : kNames) {
    if (EqualsIgnoringCase(name, own)) return true;
  }
  for (const UploadProtocol& protocol : kUploadProtocols) {
    if (!protocol.batch_file.empty() &&
        EqualsIgnoringCase(name, protocol.batch_file))
      return true;
  }
  return false;
}

}  // namespace

UploadNameVerdict CheckUploadName(std::string_view name) {
  if (!IsPlainFileName(name)) return UploadNameVerdict::kNotPlain;
  if (IsDoorsOwn(name)) return UploadNameVerdict::kDoorsOwn;
  if (NameTaken(ResolvePath(name))) return UploadNameVerdict::kTaken;
  return UploadNameVerdict::kAccepted;
}

}  // namespace telvo
