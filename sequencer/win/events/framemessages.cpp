/*
 * Works out the frame window's class name, the document in a command line, the readiness reply and
 * the wheel steps from plain arguments. Only takeHandedOverDocument reaches further, reading and
 * deleting a global atom. Nothing is kept between calls.
 */
#include "sequencer/win/events/framemessages.h"

#include "sequencer/win/plat/atomtable.h"

namespace framemessages {

std::string frameClassName(int32 applicationMode, std::string_view applicationName,
                           std::string_view programPath) {
    if (applicationMode == kEmbeddedMode) return std::string(applicationName) + "FrameWindowClass";
    std::string_view name = programPath;
    if (size_t slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // The folders are already cut off, so a dot in one does no harm: /opt/v1.2/seq.bin gives seq.
    // A leading dot does not count as an extension.
    if (size_t dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return "QeltMain " + std::string(name);
}

std::u16string documentArgument(std::u16string_view commandLine) {
    size_t pathEnd = 0;
    if (!commandLine.empty() && commandLine[0] == u'"') {
        pathEnd = commandLine.find(u'"', 1);
        if (pathEnd == std::u16string_view::npos) return {};
    }
    // Searching from the closing quote skips blanks inside a quoted path. Only one blank is
    // dropped; further ones stay in the result.
    size_t blank = commandLine.find(u' ', pathEnd);
    if (blank == std::u16string_view::npos) return {};
    return std::u16string(commandLine.substr(blank + 1));
}

std::u16string takeHandedOverDocument(uint16 atom) {
    if (atom == 0) return {};
    char16 buffer[kMaxHandOverUnits + 1] = {};
    const uint32 units = plat::globalGetAtomName(atom, buffer, kMaxHandOverUnits + 1);
    // The text is already in the buffer, so the atom can go, even when the read gave nothing.
    plat::globalDeleteAtom(atom);
    return std::u16string(buffer, units);
}

uint32 readinessAnswer(const ReadinessState& state) {
    if (!state.controllerExists || state.quitting) return 0;
    // In mode 1 the frame stays hidden: until a window is open there is nothing to hand to.
    const bool canTake = !state.hasApplication || state.applicationMode != 1 || state.desktopWindowCount > 0;
    return canTake ? kInstanceReadyAnswer : 0;
}

int32 wheelSteps(uint64 wParam) {
    // The int16 cast restores the sign: a high word of 0xFF88 becomes -120, one step back.
    const int32 delta = int16(uint16(wParam >> 16));
    // Whole notches, and one more for any rest, away from zero.
    const int32 whole = delta / 120;
    if (delta % 120 == 0) return whole;
    return delta > 0 ? whole + 1 : whole - 1;
}

} // namespace framemessages
