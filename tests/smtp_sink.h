#pragma once
// A real mail server for one test, on loopback only (tests/smtp_sink.py under
// Debian's python3, which has aiosmtpd), and the mails it took, taken apart
// as a mail reader would.

#include <sys/types.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace telvo::e2e {

struct MailPart {
  std::string type;      // "text/plain", "application/pdf", ...
  std::string filename;  // "-" when the part names none
  std::string body;      // decoded
};

struct ReceivedMail {
  std::vector<std::string> recipients;  // as the client gave them
  std::vector<std::string>
      defects;                  // the parser's complaints; none is well formed
  std::vector<MailPart> parts;  // the leaves, in order
};

class SmtpSink {
 public:
  // Refuses every recipient that matches the regular expression.
  explicit SmtpSink(const std::string& refused_pattern);
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  // 0 when the server did not come up.
  int port() const { return port_; }
  // Every recipient a client named, taken or refused.
  std::vector<std::string> RecipientsAsked() const;
  std::vector<ReceivedMail> Mails() const;

 private:
  telvo::testing::TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// What a shell command printed on its standard output.
std::string CommandOutput(const std::string& command);

}  // namespace telvo::e2e
