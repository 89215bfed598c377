#include "sequencer/win/window/qeltclipboard.h"

#include "sequencer/win/plat/selection.h"

QeltClipboard* QeltClipboard::instance() {
    static QeltClipboard clipboard;
    return &clipboard;
}

void QeltClipboard::setData(FUnknown* source) {
    if (!source) {
        if (plat::ownsClipboard()) plat::clearClipboard();
        return;
    }
    // No data source can be offered yet: the reference handed over goes back at once.
    source->release();
}

FUnknown* QeltClipboard::getData() {
    return nullptr;
}
