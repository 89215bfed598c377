// An Xvfb server of a test's own, on the first free display of a range, with the screen size the
// test asks for; stopped (and its lock files removed) when the object goes. For cases that need a
// second screen size or a server they may kill. Main (test) thread only.
#pragma once

#include <string>

#include <sys/types.h>

class PrivateXServer {
public:
    // screen: "<width>x<height>x<depth>". Starts nothing when no display of first..last is free
    // or Xvfb does not come up (ok() is then false).
    explicit PrivateXServer(const std::string& screen, int first = 140, int last = 169);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool ok() const { return pid > 0; }
    // ":<number>"; empty when none started.
    const std::string& name() const { return displayName; }
    pid_t getPid() const { return pid; }

private:
    pid_t pid = 0;
    std::string displayName;
};
