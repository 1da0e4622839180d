// The portable part of threads.h: a joinable thread's life.
#include "platform/threads.h"

#include <utility>

namespace platform {

JoinableThread::JoinableThread() = default;

JoinableThread::JoinableThread(std::function<void()> body) {
    start(std::move(body));
}

JoinableThread::~JoinableThread() {
    join();
}

JoinableThread::JoinableThread(JoinableThread&& other) noexcept : native(std::move(other.native)) {}

JoinableThread& JoinableThread::operator=(JoinableThread&& other) noexcept {
    if (this != &other) {
        join();
        native = std::move(other.native);
    }
    return *this;
}

}  // namespace platform
