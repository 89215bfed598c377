/*
 * Wraps counted platform cursors and keeps a process-wide map from names to them. A lookup by name
 * tries the map first, then the built-in table, and stores what it makes so that the next lookup
 * finds it. Cursors from files and bitmaps bypass the map and belong to the caller until
 * registerCursor shares them. One start-up procedure registers the file type and one shut-down
 * procedure empties the map.
 */
#include "sequencer/ui/graphics/drawing/ucursor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/plat/cursorfile.h"
#include "sequencer/win/window/platformcursor.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

CMOBJECT_REGISTER(UCursor, CmObject, 0)

namespace {

struct NamedKind {
    const char8* name;
    int32 kind;
};

// Searched in this order; several names share a stock cursor.
const NamedKind kBuiltIn[] = {
    {UCursor::kArrowCursor, 0},
    {UCursor::kCrossCursor, 1},
    {"no", 2},
    {"help", 3},
    {"beam", 4},
    {UCursor::kSizeHorizontalCursor, 5},
    {UCursor::kSizeVerticalCursor, 6},
    {UCursor::kSizeNwSeCursor, 7},
    {UCursor::kSizeSwNeCursor, 8},
    {"size-all", 9},
    {"wait", 10},
    {"copy", 11},
    {"pointhand", 12},
    {"movehand", 13},
    {"split-horizontal", 5},
    {"split-vertical", 6},
    {UCursor::kPencilCursor, 12},
};

// Main thread only; one reference per cursor. The cache lives as long as the process (the
// cursors go with releaseCursors at the end of the program, never with the static destructors,
// which run after the display has closed).
std::map<std::string, UCursor*>& cache() {
    static auto* cursors = new std::map<std::string, UCursor*>;
    return *cursors;
}

// Puts the cursor (with the caller's reference) under the name, releasing what was there.
void store(const char8* name, UCursor* cursor) {
    // The entry leaves the map before its reference is released, so the map never holds a pointer
    // to a cursor that the release may have destroyed. A null cursor therefore just removes the
    // name.
    auto found = cache().find(name);
    if (found != cache().end()) {
        UCursor* old = found->second;
        cache().erase(found);
        old->release();
    }
    if (cursor) cache().emplace(name, cursor);
}

// Once per process, however often the start-up procedures run.
bool registerCursorFileType() {
    static bool registered = false;
    if (!registered) registerFileType(const_cast<FFileType*>(&UCursor::cursorFileType()));
    registered = true;
    return true;
}

const OneTimeProcedure cursorTypeStartup(true, &registerCursorFileType, "UCursor", 0);
const OneTimeProcedure cursorShutdown(false, &UCursor::releaseCursors, "UCursor", 50);

} // namespace

UCursor::UCursor(PlatformCursor* platformCursor) : platformCursor(platformCursor) {}

UCursor::UCursor(const UCursor& other) : CmObject(other), platformCursor(other.platformCursor) {
    // The copy needs its own reference because both destructors release the same platform cursor.
    if (platformCursor) platformCursor->addRef();
}

UCursor::~UCursor() {
    if (platformCursor) platformCursor->release();
}

void UCursor::show() {
    if (platformCursor) platformCursor->show();
}

// The comparison is exact and case-sensitive. "split-horizontal" gives 5, the same as
// "size-horizontal"; "Arrow" gives -1.
int32 UCursor::getStandardKind(const char8* name) {
    if (!name) return -1;
    for (const NamedKind& entry : kBuiltIn)
        if (std::strcmp(entry.name, name) == 0) return entry.kind;
    return -1;
}

UCursor* UCursor::getNamedCursor(const char8* name) {
    if (!name) return nullptr;
    auto found = cache().find(name);
    // Checked before the built-in table, which is what lets a registered cursor replace a stock
    // one of the same name.
    if (found != cache().end()) return found->second;
    const int32 kind = getStandardKind(name);
    if (kind < 0) return nullptr;
    PlatformCursor* platform = PlatformCursor::createStock(kind);
    // A failure is not stored, so the next call for this name tries the platform again.
    if (!platform) return nullptr;
    auto* cursor = new UCursor(platform);
    // The reference from new passes to the cache, hence no addRef here. Names that share a kind
    // still get separate entries: "pointhand" and "pencil" each make a cursor of kind 12.
    store(name, cursor);
    return cursor;
}

bool UCursor::registerCursor(UCursor* cursor, const char8* name) {
    if (!name) return false;
    // Taken before store releases the old entry. Registering a cursor again under its own name,
    // with the cache holding the only reference, goes from 1 to 2 and back to 1 instead of passing
    // through 0.
    if (cursor) cursor->addRef();
    store(name, cursor);
    return cursor != nullptr;
}

void UCursor::showNamedCursor(const char8* name) {
    if (UCursor* cursor = getNamedCursor(name)) cursor->show();
}

bool UCursor::releaseCursors() {
    std::map<std::string, UCursor*> old;
    // The map is emptied before the first release, so no lookup can meet a cursor that is already
    // released. A cursor stored under two names is released twice, once for each reference.
    old.swap(cache());
    for (auto& entry : old) entry.second->release();
    return true;
}

const FFileType& UCursor::cursorFileType() {
    static FFileType type(u"Cursor File", u"curs", u"cur", u"cur");
    return type;
}

bool UCursor::readCursorFile(FStream* stream, const std::function<bool(const plat::MonoCursor&)>& accept) {
    if (!stream || !stream->getFileType().matches(cursorFileType())) return false;
    // Seeking to the end yields the size; the reader below then seeks to an absolute offset for
    // each read, so the position left here does not matter.
    const int64 size = stream->seek(0, FStreamer::kSeekEnd);
    auto read = [stream](int64 offset, uint8* into, size_t n) {
        if (stream->seek(offset, FStreamer::kSeekSet) != offset) return false;
        // A short read counts as a failure, so the parser never works on a partly filled buffer.
        return stream->readRaw(into, static_cast<int64>(n)) == static_cast<int64>(n);
    };
    return plat::readMonoCursors(read, size, accept);
}

UCursor* UCursor::loadCursorFile(FStream* stream) {
    PlatformCursor* made = nullptr;
    readCursorFile(stream, [&made](const plat::MonoCursor& image) {
        made = PlatformCursor::createFromMasks(plat::kMonoCursorSide, plat::kMonoCursorSide, image.andPlane,
                                               image.xorPlane, image.hotX, image.hotY);
        // False when the platform refuses this image, which sends the walk on to the next one in
        // the file.
        return made != nullptr;
    });
    return made ? new UCursor(made) : nullptr;
}

UCursor* UCursor::createFromBitmap(UBitmap* bitmap, const UPoint& hotSpot) {
    Graphics::IBitmap* image = bitmap ? bitmap->getNativeBitmap() : nullptr;
    if (!image) return nullptr;
    std::vector<uint32> argb;
    int32 width = 0, height = 0;
    {
        // The inner block ends the accessor's life before the platform cursor is made; by then the
        // pixels are copied into argb.
        UBitmapAccessor pixels(image, UBitmapAccessor::kReadPremultiplied);
        width = pixels.getWidth();
        height = pixels.getHeight();
        // The limit on both sides also bounds the copy: at most 256 * 256 = 65536 values.
        if (!pixels.getData() || width > 256 || height > 256) return nullptr;
        argb.reserve(static_cast<size_t>(width) * height);
        for (const uint8* p = pixels.getData(); p; p = pixels.next()) argb.push_back(pixels.readPixel(p));
    }
    // A lock without an address for some row gives no cursor rather than a cut one.
    if (argb.size() != static_cast<size_t>(width) * height) return nullptr;
    PlatformCursor* made = PlatformCursor::createFromPixels(width, height, argb.data(), hotSpot.x, hotSpot.y);
    return made ? new UCursor(made) : nullptr;
}
