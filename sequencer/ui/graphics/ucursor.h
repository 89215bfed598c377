// `UCursor`: a mouse cursor known by name ("arrow", "wait", "size-horizontal", ...). It wraps one
// platform cursor; the process-wide cache maps names to cursors: the skin registers its own
// there, and a name of the built-in table is made on first use from a stock cursor.
//
// The cache holds one reference on each cursor until shut-down; getNamedCursor adds none for the
// caller. UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class PlatformCursor;

class UCursor : public CmObject {
public:
    CMOBJECT_CLASS(UCursor, CmObject)

    // Takes over the caller's reference on the platform cursor (null: a cursor that shows
    // nothing, as headless).
    explicit UCursor(PlatformCursor* platformCursor = nullptr);
    ~UCursor() override;

    // The cursor of that name, made once and kept; null for a name neither the skin registered
    // nor the built-in table knows.
    static UCursor* getNamedCursor(const char8* name);
    // Registers a skin cursor under a name (the cache adds a reference; null removes the name).
    static void registerCursor(const char8* name, UCursor* cursor);
    // The built-in kind of a name, -1 for any other.
    static int32 getStandardKind(const char8* name);
    // Releases every cursor of the cache. True.
    static bool releaseCursors();

    // Makes the platform cursor the current one.
    virtual void makeCurrent();
    PlatformCursor* getPlatformCursor() const { return platformCursor; }

private:
    PlatformCursor* platformCursor;
};
