// Stopping long work from outside: a caller (the C interface on behalf of a database backend,
// Python's Ctrl+C, the window's cancel button) installs a check for its thread, and loops that
// may run for seconds call pollInterrupt() now and then. When the check answers yes, the work
// ends by throwing Interrupted, which the caller's boundary turns into its own "stopped" result.
#pragma once

#include <cstdint>
#include <exception>

namespace gridvane {

// Answers nonzero when the work is to stop; `data` is the installer's own.
using InterruptCheck = int (*)(void *data);

struct Interrupted : std::exception {
    const char *what() const noexcept override { return "interrupted"; }
};

// The current thread's check (nullptr: none). Installing one returns the previous pair, so that
// nested installers can put it back.
struct InterruptHandler {
    InterruptCheck check = nullptr;
    void *data = nullptr;
};
InterruptHandler setInterruptHandler(InterruptHandler handler) noexcept;
InterruptHandler currentInterruptHandler() noexcept;

namespace detail {
extern thread_local InterruptHandler t_interruptHandler;
extern thread_local uint32_t t_interruptCountdown;
void askInterrupt();
} // namespace detail

// Cheap enough for inner loops: the check itself runs once in every 1,024 polls.
inline void pollInterrupt() {
    if (detail::t_interruptHandler.check && --detail::t_interruptCountdown == 0)
        detail::askInterrupt();
}

// Installs a handler for the lifetime of a scope and puts the previous one back.
class ScopedInterruptHandler {
public:
    explicit ScopedInterruptHandler(InterruptHandler handler)
        : m_previous(setInterruptHandler(handler)) {}
    ~ScopedInterruptHandler() { setInterruptHandler(m_previous); }
    ScopedInterruptHandler(const ScopedInterruptHandler &) = delete;
    ScopedInterruptHandler &operator=(const ScopedInterruptHandler &) = delete;

private:
    InterruptHandler m_previous;
};

} // namespace gridvane
