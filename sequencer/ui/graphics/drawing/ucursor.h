// `UCursor`: a mouse cursor known by name ("arrow", "wait", "size-horizontal", ...). It wraps one
// platform cursor; the process-wide cache maps names to cursors: the skin registers its own
// there, and a name of the built-in table is made on first use from a stock cursor. Cursors
// also come from cursor files (".cur", the skin's cursor resources) and from bitmaps.
//
// The cache holds one reference on each cursor until the name is replaced or shut-down;
// getNamedCursor adds none for the caller. UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <functional>

class FFileType;
class FStream;
class PlatformCursor;
class UBitmap;
class UPoint;
namespace plat {
struct MonoCursor;
} // namespace plat

class UCursor : public CmObject {
public:
    CMOBJECT_CLASS(UCursor, CmObject)

    // Takes over the caller's reference on the platform cursor (null: a cursor that shows
    // nothing).
    explicit UCursor(PlatformCursor* platformCursor = nullptr);
    // Shares the platform cursor, with a reference of its own.
    UCursor(const UCursor& other);
    UCursor& operator=(const UCursor&) = delete;
    ~UCursor() override;

    CmObject* clone() const override { return new UCursor(*this); }

    // Names of the built-in table that tools and sizing handles ask for.
    static constexpr const char8* kArrowCursor = "arrow";
    static constexpr const char8* kCrossCursor = "cross";
    static constexpr const char8* kSizeHorizontalCursor = "size-horizontal";
    static constexpr const char8* kSizeVerticalCursor = "size-vertical";
    static constexpr const char8* kSizeNwSeCursor = "size-nw-se";
    static constexpr const char8* kSizeSwNeCursor = "size-sw-ne";
    static constexpr const char8* kPencilCursor = "pencil";

    // The cursor of that name (borrowed from the cache): a registered one, else one of the
    // built-in table made once from its stock cursor; null for any other name and when the
    // platform has no such cursor (headless).
    static UCursor* getNamedCursor(const char8* name);
    // Stores the cursor under the name (the cache adds a reference and replaces an entry of
    // that name), so skin cursors win over the built-in table. True when stored; a null cursor
    // removes the name and answers false.
    static bool registerCursor(UCursor* cursor, const char8* name);
    // getNamedCursor, then shows it; nothing when there is none.
    static void showNamedCursor(const char8* name);
    // The built-in kind of a name, -1 for any other.
    static int32 getStandardKind(const char8* name);
    // Releases every cursor of the cache. True.
    static bool releaseCursors();

    // The cursor file type: "cur", Mac type "curs".
    static const FFileType& cursorFileType();
    // The first 32 x 32 1-bit image of a cursor file the platform can turn into a cursor, as a
    // new cursor for the caller; null for a stream of another file type, a broken file, one
    // without such an image (only colour images: the skin then tries it as a bitmap) and
    // headless.
    static UCursor* loadCursorFile(FStream* stream);
    // The walk of loadCursorFile without the platform: the stream must be of the cursor file
    // type; each usable image goes to accept, in file order, until it answers true. Answers
    // whether one was accepted.
    static bool readCursorFile(FStream* stream, const std::function<bool(const plat::MonoCursor&)>& accept);
    // A cursor of the bitmap's pixels with that hot spot, as a new cursor for the caller; null
    // without pixels, for a side above 256 and headless.
    static UCursor* createFromBitmap(UBitmap* bitmap, const UPoint& hotSpot);

    // Shows the platform cursor (the arrow when it has no handle); nothing without one.
    virtual void show();
    PlatformCursor* getPlatformCursor() const { return platformCursor; }

private:
    PlatformCursor* platformCursor;
};
