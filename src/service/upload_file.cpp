#include "service/upload_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/text_file.h"
#include "errors/run_time_error.h"
#include "files/paths.h"
#include "framework/call_end_watch.h"
#include "framework/carrier_lost.h"
#include "framework/get_input.h"
#include "framework/pauses.h"
#include "lowlevel/letter_case.h"
#include "platform/programs.h"
#include "screen/markup.h"
#include "service/protocol_menu.h"
#include "service/typed_upload.h"
#include "service/upload_name.h"

namespace telvo {
namespace {

constexpr std::int16_t kFirstProtocol = 1;
constexpr std::int16_t kLastProtocol = kTypedTextProtocol;

bool ProtocolChosen(std::int16_t protocol) {
  return protocol >= kFirstProtocol && protocol <= kLastProtocol;
}

// The menu redraws as soon as UploadFile returns, so a refusal waits for the
// caller to have read it.
void Refuse(Door& door, std::string_view what, std::string_view instead) {
  NewLines(door.display, 2);
  PrintMarkup(door.display, what, {.fg = 12, .newline = true});
  PrintMarkup(door.display, instead, {.fg = 12, .newline = true});
  NewLines(door.display, 1);
  PauseForEnter(door);
}

// /dev/null for the batch file's error output while it runs. Progress reports
// and messages written there would otherwise reach the caller's line in the
// middle of the transfer.
class NullOutput {
 public:
  NullOutput() : fd_(open("/dev/null", O_WRONLY | O_CLOEXEC)) {}
  ~NullOutput() {
    if (fd_ >= 0) close(fd_);
  }
  NullOutput(const NullOutput&) = delete;
  NullOutput& operator=(const NullOutput&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

void RunBatchFile(Door& door, const UploadProtocol& protocol,
                  const std::string& file_name) {
  // The batch file is the one in the door's directory, never one found on the
  // PATH (or, by a shell, in the PATH before the current directory).
  std::string path = ResolvePath(protocol.batch_file);
  if (path.find('/') == std::string::npos) path = "./" + path;
  std::vector<std::string> argv{path, std::to_string(door.caller.ComPort)};
  if (protocol.passes_file_name) argv.push_back(file_name);

  NullOutput errors;
  ProgramIo io;  // a local call has no line: the batch file reads nothing
  if (door.line()) {
    io.stdin_fd = door.line()->ChildInputFd();
    io.stdout_fd = door.line()->ChildOutputFd();
  }
  io.stderr_fd = errors.fd();
  // Neither the exit status nor the file is looked at: a failed transfer
  // shows when the fax dispatch finds no file to send. A transfer the call
  // ended under is not waited for any longer.
  if (door.platform.programs.Run(argv, io, WatchForCallEnd(door)) ==
      kProgramAbandoned) {
    CarrierLost(door);
  }
}

}  // namespace

void UploadFile(FaxService& service) {
  UnderTrap(ErrorTrap::kReporter, [&] {
    Door& door = service.door;
    Display& display = door.display;
    NewLines(display, 3);
    PrintMarkup(
        display,
        std::string_view("Enter Name + Extension of ASCII File to Upload : "),
        {.fg = 14});
    GetInput(door, 0, 0, 12, 0);
    // Blanks around the name are a slip of the finger, not part of it.
    const std::string answer = UpperCase(Trim(display.InputText));
    if (answer.empty()) return;
    // The names shown back have passed the plain-name test, so they hold no
    // markup codes.
    switch (CheckUploadName(answer)) {
      case UploadNameVerdict::kAccepted:
        break;
      case UploadNameVerdict::kNotPlain:
        Refuse(door, "Please give just a file name, such as LETTER.TXT,",
               "made of letters, digits, '.', '_' and '-'.");
        return;
      case UploadNameVerdict::kDoorsOwn:
        Refuse(door, answer + " is one of the fax service's own files.",
               "Please upload under another name.");
        return;
      case UploadNameVerdict::kTaken:
        Refuse(door, "A file named " + answer + " is already here.",
               "Please upload under a new name.");
        return;
    }
    service.UploadFileName = answer;

    if (!ProtocolChosen(service.AccountBuffer.Protocol)) {
      ProtocolMenu(service);
      if (!ProtocolChosen(service.AccountBuffer.Protocol)) return;
    }
    const UploadProtocol& protocol =
        kUploadProtocols[service.AccountBuffer.Protocol];

    NewLines(display, 1);
    PrintMarkup(display,
                "}Upload} " + service.UploadFileName + " }now, using} ",
                {.fg = 14});
    PrintMarkup(display, protocol.name, {.fg = 12, .newline = true});
    if (service.AccountBuffer.Protocol == kTypedTextProtocol) {
      UploadTypedText(door, service.UploadFileName);
    } else {
      RunBatchFile(door, protocol, service.UploadFileName);
    }
  });
}

}  // namespace telvo
