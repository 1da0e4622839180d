#include "platform/threads.h"

#include <windows.h>

#include <utility>

#include "platform/handle.h"

namespace platform {
namespace {

DWORD WINAPI runBody(void* parameter) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
    try {
        (*body)();
    } catch (...) {
        // Nothing may leave a thread's entry.
    }
    return 0;
}

UniqueHandle createThread(std::function<void()> body) {
    auto* owned = new std::function<void()>(std::move(body));
    UniqueHandle thread(CreateThread(nullptr, 0, runBody, owned, 0, nullptr));
    if (!thread.valid()) delete owned;
    return thread;
}

}  // namespace

struct JoinableThread::Native {
    UniqueHandle thread;
};

bool startDetachedThread(std::function<void()> body) {
    return createThread(std::move(body)).valid();
}

void JoinableThread::NativeDeleter::operator()(Native* native) const {
    delete native;
}

bool JoinableThread::start(std::function<void()> body) {
    if (joinable()) return false;
    UniqueHandle thread = createThread(std::move(body));
    if (!thread.valid()) return false;
    native.reset(new Native{std::move(thread)});
    return true;
}

bool JoinableThread::joinable() const {
    return native && native->thread.valid();
}

void JoinableThread::join() {
    if (!joinable()) return;
    WaitForSingleObject(native->thread.get(), INFINITE);
    native.reset();
}

}  // namespace platform
