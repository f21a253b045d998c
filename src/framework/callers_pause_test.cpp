#include "framework/callers_pause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "errors/door_end.h"
#include "framework/carrier_lost.h"
#include "framework/get_input.h"
#include "screen/markup.h"
#include "testing/test_door.h"

namespace telvo {
namespace {

using std::chrono::seconds;

// A remote call whose caller sent XOFF before the door had anything to say,
// with its watches armed as start-up arms them. The call started at 10:00
// with an hour left and the 240-second keyboard limit.
struct PausedCall {
  PausedCall() {
    line = &test.GoRemoteAnsi();
    Door& door = test.door;
    door.caller.DropFileType = kChainTxt;  // nothing to write back
    door.stop_requested = [this] { return stopping; };
    line->ArmCarrierWatch([&door] { CarrierLost(door); });
    WatchCallersPause(door);
    line->Pause();
  }

  // Runs what would send and returns the exit status if the call ended.
  std::optional<int> Run(const std::function<void(Door&)>& step) {
    try {
      step(test.door);
    } catch (const DoorEnd& end) {
      return end.status;
    }
    return std::nullopt;
  }
  std::int64_t SecondsGone() { return test.clock.SteadyMillis() / 1000; }

  testing::TestDoor test;
  RecordingLine* line = nullptr;
  bool stopping = false;
};

void ShowAScreen(Door& door) {
  PrintMarkup(door.display, std::string_view("A screen the caller holds back"),
              {.fg = 14, .newline = true});
}
void WaitAtAPrompt(Door& door) { GetInput(door, 0, 0, 14, 0); }

TEST(CallersPause, NeverHoldsTheNodeOnceTheCallMustEnd) {
  const struct {
    const char* cause;
    std::function<void(PausedCall&)> arrange;
    std::int64_t earliest, latest;  // seconds into the pause
    const char* dropped;            // held back at the ending, never sent
  } causes[] = {
      {"the board's stop",
       [](PausedCall& call) {
         call.test.clock.At(seconds(10), [&call] { call.stopping = true; });
       },
       10, 11, ""},
      {"a hang-up",
       [](PausedCall& call) {
         call.test.clock.At(seconds(10), [&call] { call.line->DropCarrier(); });
       },
       10, 11, ""},
      {"the time limit",
       [](PausedCall& call) { call.test.door.caller.MinutesLeft = 3; }, 120,
       121, "Sorry, but your time has expired!"},
      {"the inactivity limit", [](PausedCall&) {}, 241, 244,
       "Keyboard timeout after 4.0 minutes"},
  };
  const struct {
    const char* where;
    void (*step)(Door&);
  } holds[] = {{"while output is held", ShowAScreen},
               {"while paused at a prompt", WaitAtAPrompt}};
  for (const auto& hold : holds) {
    for (const auto& c : causes) {
      SCOPED_TRACE(std::string(c.cause) + ", " + hold.where);
      PausedCall call;
      c.arrange(call);
      EXPECT_EQ(call.Run(hold.step), 0);
      EXPECT_GE(call.SecondsGone(), c.earliest);
      EXPECT_LE(call.SecondsGone(), c.latest);
      EXPECT_EQ(call.line->sent(), "");
      EXPECT_NE(call.line->held_dropped().find(c.dropped), std::string::npos);
    }
  }
}

TEST(CallersPause, XonLetsTheHeldOutputOutAndTheCallGoesOn) {
  PausedCall call;
  call.test.clock.At(seconds(200), [&call] { call.line->Resume(); });
  EXPECT_EQ(call.Run(ShowAScreen), std::nullopt);
  EXPECT_EQ(call.SecondsGone(), 200);
  EXPECT_NE(call.line->sent().find("A screen the caller holds back"),
            std::string::npos);
  EXPECT_EQ(call.line->held_dropped(), "");

  // A new hold counts from its own start, not from the first one's.
  call.line->Pause();
  call.test.clock.At(seconds(230), [&call] { call.line->Resume(); });
  EXPECT_EQ(call.Run(ShowAScreen), std::nullopt);
  EXPECT_EQ(call.SecondsGone(), 430);
}

}  // namespace
}  // namespace telvo
