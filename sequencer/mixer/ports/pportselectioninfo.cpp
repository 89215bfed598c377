#include "sequencer/mixer/ports/pportselectioninfo.h"

#include "sequencer/mixer/ports/pport.h"

#include <string>

namespace {

void appendName(String& list, const char8* name) {
    if (!name || !name[0]) return;
    if (!list.isEmpty()) list.append('|');
    list.append(name);
}

// Splits a bar-separated list and asks the port for each piece; empty pieces are ignored.
bool answersAnySubtype(PPort* port, const String& list) {
    const char8* text = list.text8();
    if (!text) return false;
    std::string piece;
    for (const char8* c = text;; c++) {
        if (*c == '|' || *c == 0) {
            if (!piece.empty() && port->isSubtype(piece.c_str())) return true;
            piece.clear();
            if (*c == 0) return false;
        } else {
            piece += *c;
        }
    }
}

} // namespace

PPortSelectionInfo::PPortSelectionInfo(int16 direction, const char8* type) : direction(direction) {
    setType(type);
    excludedPorts.setOwnership(CmContainer::kNotOwning);
}

void PPortSelectionInfo::addSubtype(const char8* name) {
    appendName(subtypes, name);
}

void PPortSelectionInfo::excludeSubtype(const char8* name) {
    appendName(refusedSubtypes, name);
}

void PPortSelectionInfo::excludePort(PPort* port) {
    if (port) excludedPorts.add(port);
}

bool PPortSelectionInfo::accepts(PPort* port) {
    if (!port) return false;
    switch (visibility) {
    case kVisible:
        if (!port->isVisible()) return false;
        break;
    case kHidden:
        if (port->isVisible()) return false;
        break;
    default:
        break;
    }
    switch (connectionState) {
    case kConnected:
        if (port->countConnections() == 0) return false;
        break;
    case kUnconnected:
        if (port->countConnections() > 0) return false;
        break;
    case kNotExclusive:
        if (port->isFirstConnectionExclusive()) return false;
        break;
    default:
        break;
    }
    switch (direction) {
    case kSources:
        if (!port->isSource()) return false;
        break;
    case kInputs:
        if (port->isSource()) return false;
        break;
    default:
        break;
    }
    if (!type.isEmpty() && !port->isType(type.text8())) return false;
    if (!refusedSubtypes.isEmpty() && answersAnySubtype(port, refusedSubtypes)) return false;
    if (!subtypes.isEmpty() && !answersAnySubtype(port, subtypes)) return false;
    if (device && port->getOwner() != device) return false;
    if (excludedPorts.containsIdentical(port)) return false;
    return true;
}
