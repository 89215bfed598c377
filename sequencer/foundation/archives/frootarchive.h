// `FRootArchive`: a small set of named root objects in one RIFF-style file (project and pool
// files). Each root is a "ROOT" chunk holding its name and class name, followed by an "ARCH"
// chunk holding the object in the binary object archive form. Reading lists the roots first and
// loads each on demand, so a reader picks the roots it knows; a root whose class is unknown fails
// alone.
//
// The caller sets the stream's byte order (1 for project and pool files) and owns the stream and
// the root objects; the container never releases them. `saveFile` writes a whole file beside the
// target and renames it over, so a failed save leaves the old file intact. Made on the stack for
// one task; one thread per container and stream.
#pragma once

#include "sequencer/base/strings/fstring.h"

#include <vector>

class CmArchiveCallback;
class CmObject;
class FPath;
class FStream;

class FRootArchive {
public:
    static constexpr int32 kRootId = 0x524F4F54;      // "ROOT"
    static constexpr int32 kArchiveId = 0x41524348;   // "ARCH"
    static constexpr int32 kProjectType = 0x4D52434B; // "MRCK"

    explicit FRootArchive(FStream* stream);
    FRootArchive(const FRootArchive&) = delete;
    FRootArchive& operator=(const FRootArchive&) = delete;
    ~FRootArchive();

    // No reference is taken on object.
    bool addRoot(const char8* name, CmObject* object);
    // Writes the whole container over the stream from its start.
    bool save(int32 formType);
    // Reads the header and the list of roots; false for another form type or a broken list.
    bool open(int32 formType);
    int32 indexOf(const char8* name) const;
    // Loads (once) the root of that name: the first successful call hands the reading reference to
    // the caller, later calls answer the same pointer without one. expectedClass, when given, must
    // be a type of the object besides the class name the file gives.
    CmObject* getRoot(const char8* name, CmArchiveCallback* callback = nullptr,
                      const char8* expectedClass = nullptr);
    void clear();
    // The header and the root list with whatever form type the header carries.
    bool isValid();
    bool appendRoot(const char8* name, CmObject* object);
    bool removeRoot(const char8* name);
    bool replaceRoot(const char8* name, CmObject* object);

    // Conveniences over a stream, each through a temporary container that accepts whatever form
    // type the file carries. readRootFrom hands its root to the caller with one reference (null
    // when it is absent or cannot be read); addRootTo refuses a name that is already there.
    static CmObject* readRootFrom(FStream* stream, const char8* name, const char8* expectedClass = nullptr);
    static bool removeRootFrom(FStream* stream, const char8* name);
    static bool addRootTo(FStream* stream, const char8* name, CmObject* object);
    static bool replaceRootIn(FStream* stream, const char8* name, CmObject* object);

    int32 countRoots() const { return int32(roots.size()); }
    const char8* getRootName(int32 index) const;
    const char8* getRootClassName(int32 index) const;

    // Writes the roots added to this container into a new file beside path, flushes it and renames
    // it over path. False, with the old file untouched, when anything fails.
    bool saveFile(FPath* path, int32 formType, int16 byteOrder = 1);

private:
    struct Root {
        String name;
        String className;
        CmObject* object = nullptr;
        int32 rootStart = 0;
        int32 archivePosition = 0;
        int32 archiveLength = 0;
        // The end of the root's last archive chunk: a damaged file may hold more than one
        // before the next root, and removing the root takes them all.
        int32 spanEnd = 0;
    };

    bool writeRoot(const Root& root);
    bool readRoots(int32 size);
    bool rewriteRiffSize();

    FStream* stream;
    std::vector<Root> roots;
};
