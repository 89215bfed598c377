/*
 * Carries the two ID texts of a remembered replacement to and from attributes, and keeps the alias
 * port of a choice row alive by holding a reference from construction to destruction.
 */
#include "sequencer/mixer/ports/pportmapping.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/ports/paliasport.h"

PPortIDMapping::PPortIDMapping(const ConstString& source, const ConstString& dest) {
    sourceID = source;
    destID = dest;
}

PPortIDMapping::PPortIDMapping(const PPortIDMapping& other) : CmObject(other) {
    sourceID = other.sourceID;
    destID = other.destID;
}

bool PPortIDMapping::storeAttributes(FAttributes& attributes) {
    attributes.setString("SourceID", sourceID);
    attributes.setString("DestID", destID);
    return true;
}

bool PPortIDMapping::restoreAttributes(FAttributes& attributes) {
    String source;
    String dest;
    // Both texts are read before either member is written, so a half-filled entry cannot leave a
    // mixed pair.
    if (!attributes.getString("SourceID", source) || !attributes.getString("DestID", dest)) return false;
    sourceID = source;
    destID = dest;
    return true;
}

PPortMapping::PPortMapping(PAliasPort* port) : aliasPort(port) {
    if (aliasPort) aliasPort->addRef();
}

PPortMapping::PPortMapping(const PPortMapping& other)
    : CmObject(other), aliasPort(other.aliasPort), chosenPort(other.chosenPort), mapAlways(other.mapAlways) {
    // The copy's destructor releases too, so it needs its own reference.
    if (aliasPort) aliasPort->addRef();
}

PPortMapping::~PPortMapping() {
    if (aliasPort) aliasPort->release();
}
