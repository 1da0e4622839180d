// The program's own threads. Under Wine, a std::thread (winpthreads) started
// moments after another one ended sometimes never runs (about 4 in 1,000
// short threads, measured); threads made with CreateThread always run. So the
// Windows build starts its threads here, the host build with std::thread.
#pragma once

#include <functional>
#include <memory>

namespace platform {

// Runs body on a new thread that nobody waits for. False when no thread could
// be made; body has not run then.
bool startDetachedThread(std::function<void()> body);

// A thread that its owner joins; the destructor joins one still running.
class JoinableThread {
public:
    JoinableThread();
    // Starts body at once, as std::thread does; not joinable when that failed.
    explicit JoinableThread(std::function<void()> body);
    ~JoinableThread();
    JoinableThread(JoinableThread&& other) noexcept;
    JoinableThread& operator=(JoinableThread&& other) noexcept;
    JoinableThread(const JoinableThread&) = delete;
    JoinableThread& operator=(const JoinableThread&) = delete;

    // False when no thread could be made (or one is already owned).
    bool start(std::function<void()> body);
    bool joinable() const;
    void join();

    struct Native;
    // Each build's Native is complete only in its own file.
    struct NativeDeleter {
        void operator()(Native* native) const;
    };

private:
    std::unique_ptr<Native, NativeDeleter> native;
};

}  // namespace platform
