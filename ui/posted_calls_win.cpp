#include "ui/posted_calls.h"

#include <exception>
#include <utility>

namespace ui {

void PostedCalls::attach(HWND window, UINT onMessage) {
    std::lock_guard<std::mutex> guard(lock);
    target = window;
    message = onMessage;
}

void PostedCalls::detach() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(lock);
        target = nullptr;
        dropped.swap(queue);
    }
}

bool PostedCalls::post(std::function<void()> call) {
    std::function<void()> dropped;  // released outside the lock
    std::lock_guard<std::mutex> guard(lock);
    if (!target) return false;
    queue.push_back(std::move(call));
    // One message for a batch: the window runs everything queued by then.
    if (queue.size() > 1 || PostMessageW(target, message, 0, 0)) return true;
    // No message will come for it (a full queue, a window gone unnoticed).
    dropped = std::move(queue.back());
    queue.pop_back();
    return false;
}

void PostedCalls::runPending() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> guard(lock);
        due.swap(queue);
    }
    // Each call runs, even past one that throws: a call that never runs may
    // leave its sender waiting for it for good. The first throw goes on.
    std::exception_ptr fault;
    for (auto& call : due) {
        try {
            call();
        } catch (...) {
            if (!fault) fault = std::current_exception();
        }
    }
    if (fault) std::rethrow_exception(fault);
}

}  // namespace ui
