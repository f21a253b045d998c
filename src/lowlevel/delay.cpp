/*
 * Both waits block in the clock's Wait until a steady-clock deadline, working out the time left
 * after each wake, so a wake that comes early only starts a shorter wait.
 */
#include "lowlevel/delay.h"

namespace telvo {

void DelaySeconds(Clock& clock, std::int16_t seconds) {
  if (seconds <= 0) return;
  const std::int64_t deadline = clock.SteadyMillis() + seconds * 1000LL;
  for (std::int64_t left = seconds * 1000LL; left > 0;
       left = deadline - clock.SteadyMillis()) {
    clock.Wait({}, Clock::Millis(left));
  }
}

void PauseSeconds(Clock& clock, Console& console, std::int16_t seconds) {
  if (seconds <= 0) return;
  const std::int64_t deadline = clock.SteadyMillis() + seconds * 1000LL;
  for (std::int64_t left = seconds * 1000LL; left > 0;
       left = deadline - clock.SteadyMillis()) {
    // A key already waiting ends the pause before any wait, and the keyboard is read again after
    // every wake.
    if (!console.ReadKey().empty()) return;
    pollfd keys{console.KeyFd(), POLLIN, 0};
    std::int64_t wait = left;
    // A half-received key sequence must be decided on time, so wake for it.
    int key_deadline = console.KeyDeadlineMillis();
    if (key_deadline >= 0 && key_deadline < wait) wait = key_deadline;
    // With no key descriptor, a key is noticed only when a wait ends.
    if (keys.fd >= 0) {
      clock.Wait({&keys, 1}, Clock::Millis(wait));
    } else {
      clock.Wait({}, Clock::Millis(wait));
    }
  }
}

}  // namespace telvo
