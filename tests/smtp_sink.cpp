/*
 * Runs the mail server script under the system python3 as a child process, handing it the sink's
 * temporary directory and the refusal pattern, and waits for the port it writes there. What the
 * server took is read back from that directory: a recipients file and numbered message-N.eml and
 * message-N.to files. A second script splits each message into part files, and its printed listing
 * becomes the MailPart values. The destructor ends the child with SIGTERM and reaps it.
 */
#include "smtp_sink.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace telvo::e2e {
namespace {

// Debian's packages, aiosmtpd among them, are for the system's python3, which
// another python3 earlier on PATH would not see.
constexpr char kPython[] = "/usr/bin/python3";
const std::string kScripts = std::string(TELVO_DEMO_DIR) + "/../tests/";

// getline keeps a last line that lacks a newline and adds no empty entry after a trailing one;
// empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// A failed popen gives empty output, and pclose's status is dropped, so a failing command looks
// like one that printed nothing.
std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  pclose(pipe);
  return output;
}

SmtpSink::SmtpSink(const std::string& refused_pattern) {
  const std::string script = kScripts + "smtp_sink.py";
  // The child execs python3 directly, without a shell; _exit(127) ends it if exec fails, running
  // no destructors.
  pid_ = fork();
  if (pid_ == 0) {
    execl(kPython, kPython, script.c_str(), dir_.path().c_str(),
          refused_pattern.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The server names its port once it listens; a generous limit, since the
  // machine may be busy.
  const timespec tick = {0, 10 * 1000 * 1000};
  // About 30 seconds of 10 ms ticks. A child that exits first is reaped and pid_ set to -1, so the
  // destructor signals nothing, and port() stays 0.
  for (int waited = 0; waited < 3000 && port_ == 0; ++waited) {
    if (dir_.Exists("port")) {
      port_ = std::stoi(dir_.Read("port"));
    } else if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    } else {
      nanosleep(&tick, nullptr);
    }
  }
}

SmtpSink::~SmtpSink() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::vector<std::string> SmtpSink::RecipientsAsked() const {
  return dir_.Exists("recipients") ? SplitLines(dir_.Read("recipients"))
                                   : std::vector<std::string>{};
}

std::vector<ReceivedMail> SmtpSink::Mails() const {
  std::vector<ReceivedMail> mails;
  // The first missing message-N.eml ends the scan, so a gap in the numbering hides the later
  // messages.
  for (int n = 1;; ++n) {
    const std::string stem = "message-" + std::to_string(n);
    if (!dir_.Exists(stem + ".eml")) break;
    ReceivedMail mail;
    mail.recipients = SplitLines(dir_.Read(stem + ".to"));
    const std::string parts_dir = dir_ / (stem + ".parts");
    mkdir(parts_dir.c_str(), 0700);
    const std::string listing =
        CommandOutput(std::string(kPython) + " " + kScripts + "mail_parts.py " +
                      dir_ / (stem + ".eml") + " " + parts_dir);
    // A line is either "defect: " and the parser's text, or a number, type and filename; for "2
    // application/pdf report.pdf" the body comes from message-N.parts/part-2.
    for (const std::string& line : SplitLines(listing)) {
      if (line.starts_with("defect: ")) {
        mail.defects.push_back(line.substr(8));
        continue;
      }
      std::istringstream fields(line);
      int number = 0;
      MailPart part;
      fields >> number >> part.type >> part.filename;
      part.body = dir_.Read(stem + ".parts/part-" + std::to_string(number));
      mail.parts.push_back(part);
    }
    mails.push_back(mail);
  }
  return mails;
}

}  // namespace telvo::e2e
