// `FXmlRootArchive`: attribute trees and the objects they hold as XML text, and back.
//
// Two document shapes: a tree document (one attribute tree under a root element; settings files
// and preference files) and a root-object archive (named roots, each an object written in place
// or a reference to an object defined after the roots). Objects are written as definitions with
// class name, an id and their attributes; an object met again in the same document is written as
// its id only, so shared objects are shared again after reading. Ids are counters of the document
// (1, 2, 3, ...), never addresses. Reading makes `FXmlInstance`s and `FXmlReference`s; objects are
// created by class name when first asked for (fxmlobject.h). A reference that would close a cycle
// of definitions (an object naming itself, two naming each other) holds its instance weakly, so
// that what was read is freed with the archive (fxmlinstancetable.h).
//
// Every write to the stream is checked: a stream that refuses bytes fails the write. Everything
// read belongs to the archive and goes with it; only objects handed out by `getRootReference`
// are the caller's. The archive does not retain its stream (the caller opens and closes it). One
// archive, its stream and its tables belong to one thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmArray;
class CmObject;
class FAttributes;
class FStream;

class FXmlRootArchive {
public:
    // The first line of every document.
    static constexpr const char8* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // Texts longer than this (in characters) are always written as element content.
    static constexpr int32 kMaxShortString = 2048;
    // Objects met this deep are written after the roots, which bounds the writer's recursion.
    static constexpr int32 kDeferLevel = 8;

    FXmlRootArchive(FStream* stream, int32 writing);
    FXmlRootArchive(const FXmlRootArchive&) = delete;
    FXmlRootArchive& operator=(const FXmlRootArchive&) = delete;
    virtual ~FXmlRootArchive();

    // Writing: the object is held weakly; it must live until `write` returns.
    bool addRoot(const char8* name, CmObject* object);
    bool addRootReference(const char8* name, CmObject* object);

    // False at the first object that cannot be written or the first write the stream refuses; the
    // text written so far stays on the stream.
    bool write(const char8* rootName);
    bool writeTree(const char8* rootName, FAttributes* tree);

    // With wantedRootName only that root reference and its definition are taken. alternateEntities
    // decodes named entities to their Mac OS Roman values.
    bool read(const char8* rootName, const char8* wantedRootName = nullptr, bool alternateEntities = false);
    bool readTree(const char8* rootName, FAttributes* tree);

    // After `read`: the object restores itself from the root of that name; false without one.
    bool restoreRoot(const char8* name, CmObject* object);
    // After `read`: the object of the root reference of that name (made on first request), of
    // className when given; retained for the caller; null otherwise.
    CmObject* getRootReference(const char8* name, const char8* className = nullptr);

    // Reads a tree document and lets object restore itself from it; false when the read failed.
    static bool readObjectFromXml(FStream* stream, const char8* rootName, CmObject* object);

private:
    CmArray* rootReferences = nullptr;
    CmArray* roots = nullptr;
    FStream* stream;
    int32 writing;
};
