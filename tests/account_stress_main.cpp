// One node of the account stress test, run in the shared node directory. The
// chargers and the sysop work through the door's own service code (charging,
// the protocol menu, the sysop's delete and edit menus, the lookup), each call
// in a headless door of its own.
//
//   account_stress charge NAME ROUNDS
//       ROUNDS times: charges k % 3 + 1 pages (k from 0) to the account SHARED
//       and to NAME, each after a re-read as fax dispatch does; every 20th
//       round also chooses protocol (k / 20) % 6 + 1 for NAME in the menu.
//   account_stress sysop
//       Until its standard input closes: deletes the lowest-numbered TEMP
//       account, creates it again (at the end of the file) by a lookup, and
//       sets SHARED's long-distance flag in the account editor. Writes
//       "ready" after the first round and "rounds N" at the end.
//
// A charger starts charging when its standard input closes, so that all of
// them start together. Exit status 0, or 1 with the reason on standard error.

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "errors/door_end.h"
#include "errors/run_time_error.h"
#include "service/account_file.h"
#include "service/edit_account.h"
#include "service/fax_charge.h"
#include "service/main_program.h"
#include "service/protocol_menu.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

// One caller's door: remote, ANSI, on a line that the program types into.
struct Node {
  explicit Node(const std::string& name) {
    CallerInfo& caller = call.door.caller;
    caller.FullName = name;
    caller.HasAnsi = -1;
    caller.ColorOn = -1;
    caller.LocalDisplay = -1;
    caller.MinutesLeft = 60;
    caller.IsSysop = 1;
    caller.DropFileType = kChainTxt;  // nothing to write back
    call.door.display.DoorStartMinute = 10 * 60;
    call.door.KeyboardTimeout = 240;
    call.door.ArrowKeyMode = 1;
    line = &call.GoRemote();
    LookupAccount(service);
  }

  // Types the keys and runs the menu; every key must be used up.
  template <class Menu>
  void Run(Menu menu, const std::string& keys) {
    line->Queue(keys);
    menu(service);
    line->ClearSent();
    if (line->DataReady()) throw std::runtime_error("keys left: " + keys);
  }

  testing::TestDoor call;
  RecordingLine* line = nullptr;
  FaxService service{call.door};
};

// Whether standard input has reached its end; waits for it when block.
bool InputClosed(bool block) {
  for (;;) {
    pollfd in{.fd = 0, .events = POLLIN, .revents = 0};
    if (poll(&in, 1, block ? -1 : 0) == 0) return false;
    char byte;
    const ssize_t n = read(0, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) return true;
    if (!block) return false;
  }
}

std::int32_t FirstRecord(bool (*wanted)(const std::string&),
                         std::string* name) {
  AccountFile file;
  const std::int32_t count = file.Count();
  for (std::int32_t n = 1; n <= count; ++n) {
    const std::string stored = file.Read(n).Name;
    if (wanted(stored)) {
      if (name != nullptr) *name = stored.substr(0, stored.find(' '));
      return n;
    }
  }
  throw std::runtime_error("no such account on file");
}

int Charge(const std::string& name, int rounds) {
  Node shared("SHARED");
  Node own(name);
  InputClosed(true);
  for (int k = 0; k < rounds; ++k) {
    for (Node* node : {&shared, &own}) {
      RereadAccount(node->service);
      ChargeFax(node->service, k % 3 + 1, true);
    }
    if (k % 20 == 19) {
      own.Run(ProtocolMenu, std::to_string((k / 20) % 6 + 1));
    }
  }
  std::printf("charged %d\n", rounds);
  return 0;
}

int Sysop() {
  Node sysop("SYSOP");
  int rounds = 0;
  do {
    std::string temp;
    const std::int32_t victim = FirstRecord(
        [](const std::string& stored) { return stored.starts_with("TEMP"); },
        &temp);
    sysop.Run(DeleteAccount, std::to_string(victim) + "\ry\rq\r");
    Node again(temp);  // its lookup appends the account anew

    const std::int32_t shared = FirstRecord(
        [](const std::string& stored) { return stored.starts_with("SHARED "); },
        nullptr);
    sysop.Run(EditAccount, std::to_string(shared) + "\rdyq");
    if (++rounds == 1) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  } while (!InputClosed(false));
  std::printf("rounds %d\n", rounds);
  return 0;
}

}  // namespace
}  // namespace telvo

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "charge" && argc == 4) {
      return telvo::Charge(argv[2], std::atoi(argv[3]));
    }
    if (mode == "sysop" && argc == 2) return telvo::Sysop();
    std::fprintf(stderr, "usage: account_stress charge NAME ROUNDS | sysop\n");
  } catch (const telvo::RunTimeError& error) {
    std::fprintf(stderr, "run-time error %d: %s\n", error.number(),
                 error.detail().c_str());
  } catch (const telvo::DoorEnd&) {
    std::fprintf(stderr, "the call ended: a menu waited for keys\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  return 1;
}
