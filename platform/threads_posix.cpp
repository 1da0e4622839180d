// Host build: threads are std::threads.
#include "platform/threads.h"

#include <system_error>
#include <thread>
#include <utility>

namespace platform {

struct JoinableThread::Native {
    std::thread thread;
};

bool startDetachedThread(std::function<void()> body) {
    try {
        std::thread([body = std::move(body)] {
            try {
                body();
            } catch (...) {
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void JoinableThread::NativeDeleter::operator()(Native* native) const {
    delete native;
}

bool JoinableThread::start(std::function<void()> body) {
    if (joinable()) return false;
    try {
        std::unique_ptr<Native, NativeDeleter> started(new Native);
        started->thread = std::thread([body = std::move(body)] {
            try {
                body();
            } catch (...) {
            }
        });
        native = std::move(started);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool JoinableThread::joinable() const {
    return native && native->thread.joinable();
}

void JoinableThread::join() {
    if (!joinable()) return;
    native->thread.join();
    native.reset();
}

}  // namespace platform
