// `GoneWatched<Base>`: an object of class Base that sets a flag of the test when it is destroyed,
// so that a test sees how long what it made lives. Any thread.
#pragma once

#include <utility>

template <class Base> class GoneWatched : public Base {
public:
    template <class... Args>
    explicit GoneWatched(bool& gone, Args&&... args) : Base(std::forward<Args>(args)...), gone(gone) {}
    ~GoneWatched() override { gone = true; }

private:
    bool& gone;
};
