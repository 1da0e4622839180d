// How tests wait: for a condition, polled, with a bound; never for a fixed
// time that a slow machine breaks.
#pragma once

#include <thread>

// True as soon as done() holds; false when it still does not after timeoutMs.
template <typename Condition>
bool waitFor(Condition done, int timeoutMs = 30000, int pollMs = 50) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}
