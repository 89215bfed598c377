#include "sequencer/model/audio/mregionmarker.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

#include <cmath>

CMOBJECT_REGISTER(MRegionMarker, MEvent, 2)
CMOBJECT_REGISTER(MRegionSnapPointCommand, MCommand, 0)

MRegionMarker::MRegionMarker(const char16* text) : name(text ? text : u"") {}

MRegionMarker::MRegionMarker(const MRegionMarker& other)
    : MEvent(other), origin(other.origin), name(other.name), start(other.start), length(other.length),
      snap(other.snap) {}

double MRegionMarker::getSnapPosition(bool clamp) const {
    if (!clamp) return snap;
    if (snap < start) return start;
    if (snap > start + length) return start + length;
    return snap;
}

bool MRegionMarker::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    return name.writeToArchive(archive) && stream->writeDouble(start) && stream->writeDouble(length) &&
           stream->writeDouble(origin) && stream->writeDouble(snap) && saveAttributeList(archive) &&
           archive.checkStream() == 0;
}

bool MRegionMarker::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 version = archive.getVersion();
    if (version < 0 || version > 2) {
        archive.setError(CmArchive::kObjectError, "MRegionMarker");
        return false;
    }
    String readName;
    double readStart = 0.0;
    double readLength = 0.0;
    if (!readName.readFromArchive(archive) || !stream->readDouble(readStart) ||
        !stream->readDouble(readLength)) {
        archive.setError(CmArchive::kStreamError, "MRegionMarker");
        return false;
    }
    double readOrigin = kUnknownOrigin;
    double readSnap = 0.0;
    if (version > 0 && !stream->readDouble(readOrigin)) {
        archive.setError(CmArchive::kStreamError, "MRegionMarker");
        return false;
    }
    if (version > 1 && !stream->readDouble(readSnap)) {
        archive.setError(CmArchive::kStreamError, "MRegionMarker");
        return false;
    }
    // A position that is not a number would break every ordering of the clip's events.
    if (!std::isfinite(readStart) || !std::isfinite(readLength)) {
        archive.setError(CmArchive::kObjectError, "MRegionMarker");
        return false;
    }
    name = readName;
    start = readStart;
    length = readLength;
    origin = readOrigin;
    snap = readSnap;
    if (version > 1 && !loadAttributeList(archive)) return false;
    return archive.checkStream() == 0;
}

bool MRegionMarker::storeAttributes(FAttributes& attributes) {
    attributes.setString("Name", name);
    attributes.setFloat(kStartKey, start);
    attributes.setFloat(kLengthKey, length);
    attributes.setFloat("Origin", origin);
    attributes.setFloat("Snap", snap);
    return true;
}

bool MRegionMarker::restoreAttributes(FAttributes& attributes) {
    String text;
    if (attributes.getString("Name", text)) name = text;
    attributes.getFloat(kStartKey, start);
    attributes.getFloat(kLengthKey, length);
    attributes.getFloat("Origin", origin);
    attributes.getFloat("Snap", snap);
    return true;
}

//------------------------------------------------------------------------------------------------

bool MRegionSnapPointCommand::doIt() {
    if (!region || !container) return false;
    // The snap changes only while the container grants write access.
    MAccessor* accessor = container->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;
    const double previous = region->getSnap();
    region->setSnap(value);
    value = previous;
    container->eventChanged(region, false);
    accessor->release();
    return true;
}

void MRegionSnapPointCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes && container) nodes->add(container);
    if (objects && region) objects->add(region);
}

bool MRegionSnapPointCommand::isSameTarget(const MRegionSnapPointCommand* other) const {
    return other && other->region == region && other->container == container;
}

bool MRegionSnapPointCommand::merge(IActionTarget* other) {
    auto* command = static_cast<MRegionSnapPointCommand*>(castToMCommand(other, "MRegionSnapPointCommand"));
    return command != this && isSameTarget(command);
}
