// What the timed close remembers between ticks. A close takes a while to show,
// or never shows: a Nox instance quits through a program of its own and counts
// as running all the same, and a close may find no window to end. Closing
// every overdue instance at every tick would start one program per instance
// per second, so an instance closed once is closed again only when the close's
// limit has passed, or when it has been started anew since.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

class TimedCloses {
public:
    explicit TimedCloses(long long limitMs) : limitMs(limitMs) {}

    // Of the running instances (names and uptimes in seconds, parallel; only
    // their common length is used), those that ran longer than runSeconds and
    // are due for a close at nowMs. They count as closed at nowMs; instances
    // not overdue at this tick are forgotten.
    std::vector<std::string> due(const std::vector<std::string>& names, const std::vector<int>& uptimes,
                                 long long runSeconds, long long nowMs);

private:
    struct Close {
        long long atMs;
        int uptime;  // at the close; a smaller one later means a new start
    };
    const long long limitMs;
    std::mutex lock;
    std::map<std::string, Close> closed;  // guarded by lock
};
