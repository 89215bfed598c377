// A drag source of another client for the drop tests: on its own connection and thread, so that
// it can answer the data request that the seam sends (and waits for) from inside the drop. It
// offers one form with its bytes, moves to one point and drops there when the target accepts.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <atomic>
#include <string>
#include <vector>

namespace seamtest {

class ForeignSource {
public:
    // target: the window dragged over; at: the point (root coordinates); forms: the offered forms
    // (at most three), of which the first is answered with data; withData: whether the data
    // request is answered.
    ForeignSource(plat::HWnd target, plat::Point at, std::vector<std::string> forms, std::string data,
                  bool withData)
        : target(target), at(at), forms(std::move(forms)), data(std::move(data)), withData(withData) {}

    // Runs the drag to its end (Finished, a refusal, or about 5 s); for a thread of its own.
    void run();

    const plat::HWnd target;
    const plat::Point at;
    const std::vector<std::string> forms;
    const std::string data;
    const bool withData;
    std::atomic<bool> done{false};
    std::atomic<bool> accepted{false};
    std::atomic<bool> statusAction{false};
    std::atomic<bool> finishedAccepted{false};
};

} // namespace seamtest
