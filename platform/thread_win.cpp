/*
 * Starts threads with CreateThread and hands each its body through a heap-allocated std::function
 * that the new thread then owns. A detached start closes the handle at once, while a
 * JoinableThread keeps it in native until join() has waited for the thread and closed it.
 */
#include "platform/thread.h"

#include <windows.h>

#include <utility>

namespace platform {
namespace {

DWORD WINAPI runBody(void* parameter) {
    // Takes ownership before the call, so the body and its captures are freed on this thread even
    // when the call throws.
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
    try {
        (*body)();
    } catch (...) {
        // Nothing may leave a thread's entry.
    }
    return 0;
}

HANDLE createThread(std::function<void()> body) {
    auto* owned = new std::function<void()>(std::move(body));
    HANDLE thread = CreateThread(nullptr, 0, runBody, owned, 0, nullptr);
    // runBody will not run in this case, so nobody else would free the function object.
    if (!thread) delete owned;
    return thread;
}

}  // namespace

struct JoinableThread::Native {
    HANDLE thread = nullptr;
};

bool startDetachedThread(std::function<void()> body) {
    HANDLE thread = createThread(std::move(body));
    if (!thread) return false;
    CloseHandle(thread);
    return true;
}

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
        // Replacing native alone would lose the old handle without waiting, so this blocks until
        // the thread owned so far has ended.
        join();
        native = std::move(other.native);
    }
    return *this;
}

bool JoinableThread::start(std::function<void()> body) {
    if (joinable()) return false;
    HANDLE thread = createThread(std::move(body));
    if (!thread) return false;
    native = std::make_unique<Native>();
    native->thread = thread;
    return true;
}

bool JoinableThread::joinable() const {
    return native && native->thread;
}

void JoinableThread::join() {
    if (!joinable()) return;
    WaitForSingleObject(native->thread, INFINITE);
    CloseHandle(native->thread);
    native.reset();
}

}  // namespace platform
