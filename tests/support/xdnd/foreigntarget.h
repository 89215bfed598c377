// A drop target of another client for the drag-source tests: on its own connection and thread, a
// mapped window that speaks XDND. It accepts a drag that offers one of the forms it wants (the
// first offered of them, in its own order), reads that form's data at the drop through the
// selection, and answers Finished with a copy.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace seamtest {

class ForeignTarget {
public:
    // area: the window's place in root coordinates; wants: the forms it takes, best first.
    ForeignTarget(plat::Rect area, std::vector<std::string> wants) : area(area), wants(std::move(wants)) {}

    // Maps the window and serves drags until stop is set; for a thread of its own. ready is set
    // once the window is mapped and the target is advertised.
    void run();

    const plat::Rect area;
    const std::vector<std::string> wants;
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::atomic<int> positions{0};
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};
    std::atomic<bool> dropped{false};
    std::atomic<bool> finished{false}; // Finished was sent after a drop

    // What the last drag offered, the form read at the drop and its bytes (under lock).
    std::vector<std::string> offered() const;
    std::string readForm() const;
    std::string readData() const;

private:
    mutable std::mutex lock;
    std::vector<std::string> offeredForms;
    std::string form;
    std::string data;
};

} // namespace seamtest
