/*
 * Keeps each thread's interrupt check and a poll countdown; pollInterrupt decrements the countdown
 * and, at zero, calls askInterrupt, which rearms it and runs the check.
 */
#include "support/interrupt.h"

namespace gridvane {

namespace detail {
constexpr uint32_t kPollsPerCheck = 1024;
thread_local InterruptHandler t_interruptHandler;
thread_local uint32_t t_interruptCountdown = kPollsPerCheck;

void askInterrupt() {
    // The countdown is rearmed before the check, so after a thrown Interrupted the next ask is
    // again 1,024 polls away.
    t_interruptCountdown = kPollsPerCheck;
    const InterruptHandler h = t_interruptHandler;
    if (h.check && h.check(h.data) != 0)
        throw Interrupted();
}
} // namespace detail

InterruptHandler setInterruptHandler(InterruptHandler handler) noexcept {
    const InterruptHandler previous = detail::t_interruptHandler;
    detail::t_interruptHandler = handler;
    detail::t_interruptCountdown = detail::kPollsPerCheck;
    return previous;
}

InterruptHandler currentInterruptHandler() noexcept {
    return detail::t_interruptHandler;
}

} // namespace gridvane
