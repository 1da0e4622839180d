// Helpers shared by the HTTP tests: a socket object that records what a
// connection sends, and scratch files in the test's working folder.
#pragma once

#include <string>
#include <vector>

#include "api/socket_object.h"
#include "platform/files.h"

#ifdef _WIN32
#include <direct.h>
#include <process.h>
#else
#include <unistd.h>
#endif

// Records sends and closes instead of making them; every send succeeds.
class RecordingSockets : public SocketObject {
public:
    bool sendBytes(int socket, const std::string& bytes) override {
        sends.push_back(bytes);
        sendSockets.push_back(socket);
        return true;
    }
    bool closeSocket(int socket) override {
        closes.push_back(socket);
        return true;
    }
    std::string allSent() const {
        std::string all;
        for (const std::string& s : sends) all += s;
        return all;
    }

    std::vector<std::string> sends;
    std::vector<int> sendSockets;
    std::vector<int> closes;
};

// A folder of its own per test process (cases run in parallel), removed with its files.
class ScratchFolder {
public:
    ScratchFolder() : path("http_scratch_" + std::to_string(processId())) {
        platform::createFolder(path);
    }
    ~ScratchFolder() {
        for (const std::string& name : files) platform::deleteFile(path + "/" + name);
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) removeFolder(path + "/" + *it);
        removeFolder(path);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Returns the file's path relative to the working folder.
    std::string write(const std::string& name, const std::string& bytes) {
        platform::writeWholeFile(path + "/" + name, bytes);
        files.push_back(name);
        return path + "/" + name;
    }

    std::string makeFolder(const std::string& name) {
        platform::createFolder(path + "/" + name);
        folders.push_back(name);
        return path + "/" + name;
    }

    // The folder as an absolute path, as the system writes it ("Z:\\..." under Wine).
    std::string absolutePath() const {
        char buffer[4096] = {};
#ifdef _WIN32
        if (!_getcwd(buffer, sizeof(buffer))) return {};
#else
        if (!getcwd(buffer, sizeof(buffer))) return {};
#endif
        return std::string(buffer) + "/" + path;
    }

    const std::string path;

private:
    static void removeFolder(const std::string& folder) {
#ifdef _WIN32
        _rmdir(folder.c_str());
#else
        rmdir(folder.c_str());
#endif
    }
    static int processId() {
#ifdef _WIN32
        return _getpid();
#else
        return static_cast<int>(getpid());
#endif
    }
    std::vector<std::string> files;
    std::vector<std::string> folders;
};
