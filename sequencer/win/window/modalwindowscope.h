// `ModalWindowScope`: the scope around a native modal box (a message box, a common dialog). On
// entry it picks the box's owner when none is given (the desktop's modal dialog, active,
// document or panel window, else the program's frame window), disables every other enabled
// top-level window of ours and opens a modal section of the desktop; on exit it closes the
// section and enables exactly the windows it disabled, in reverse order. Scopes nest.
//
// Works through the modality's native window operations (a fake in tests). UI thread only.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <vector>

class ModalWindowScope {
public:
    // owner may be null or hold 0: the scope picks one and, when given, writes it back.
    explicit ModalWindowScope(plat::HWnd* owner = nullptr);
    ~ModalWindowScope();
    ModalWindowScope(const ModalWindowScope&) = delete;
    ModalWindowScope& operator=(const ModalWindowScope&) = delete;

    // The owner the box is shown over; 0 when the program has no window at all.
    plat::HWnd getOwner() const { return owner; }
    // The windows this scope disabled and will enable again.
    const std::vector<plat::HWnd>& getDisabled() const { return disabled; }

private:
    plat::HWnd owner = 0;
    std::vector<plat::HWnd> disabled;
};
