/*
 * Stores a rectangle as a binary record or as named attributes, and passes path requests to one
 * process-wide maker. load and save must agree on the order of the four integers, because the
 * binary form carries no names.
 */
#include "sequencer/win/urect.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(URect, CmObject, 0)

bool URect::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // A short read fails the load even when the stream itself reports no error (memory streams
    // simply stop at their end); the edges read so far are kept.
    int32 edges[4] = {rect.top, rect.left, rect.bottom, rect.right};
    bool complete = true;
    // Reading stops at the first failure. If the second read fails, bottom and right are not
    // attempted and keep their former values.
    for (int32& edge : edges) complete = complete && stream->readInt32(edge);
    // FRect takes left, top, right, bottom while the stream has top, left, bottom, right, hence
    // the indices 1, 0, 3, 2.
    rect = FRect(edges[1], edges[0], edges[3], edges[2]);
    return complete && archive.checkStream() == 0;
}

bool URect::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt32(rect.top);
    stream->writeInt32(rect.left);
    stream->writeInt32(rect.bottom);
    stream->writeInt32(rect.right);
    return archive.checkStream() == 0;
}

bool URect::storeAttributes(FAttributes& attributes) {
    attributes.setInt("L", rect.left);
    attributes.setInt("T", rect.top);
    attributes.setInt("R", rect.right);
    attributes.setInt("B", rect.bottom);
    return true;
}

bool URect::restoreAttributes(FAttributes& attributes) {
    attributes.getInt("L", rect.left);
    attributes.getInt("T", rect.top);
    attributes.getInt("R", rect.right);
    attributes.getInt("B", rect.bottom);
    // True even when attributes were missing, so the result does not show whether an edge was
    // restored.
    return true;
}

namespace {

URect::PathMaker* pathMaker = nullptr;

} // namespace

// Returning the previous maker lets a caller put it back later.
URect::PathMaker* URect::setPathMaker(PathMaker* maker) {
    PathMaker* previous = pathMaker;
    pathMaker = maker;
    return previous;
}

Graphics::IPath* URect::roundRectPath(double radius) const {
    return pathMaker ? pathMaker->makeRoundRect(rect, radius) : nullptr;
}

Graphics::IPath* URect::piePath(float start, float sweep) const {
    if (sweep == 0 || !pathMaker) return nullptr;
    return pathMaker->makePie(rect, start, sweep);
}
