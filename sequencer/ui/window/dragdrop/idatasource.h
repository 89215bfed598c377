// `IDataSource`: the data that drags and the clipboard carry: program objects, plain text, rich
// text, a list of files and a bitmap, each optional. `IMutableDataSource` is the form a sender
// fills; `MemoryDataSource` (memorydatasource.h) is its one implementation and `UDataConverter`
// (udataconverter.h) fills in the forms a source lacks.
//
// The id of `IDataSource` is made anew at every start of the program, while static data is
// initialised, so only the process that made a source recognises it as one: data from another
// program never answers it, which tells our own drags and clipboard contents from foreign ones.
//
// Objects, files and the bitmap that a source answers stay its own (no reference is added for the
// caller). Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FPath;
class String;
class UBitmap;

class IDataSource : public FUnknown {
public:
    // Random, different at every start.
    static const TUID iid;

    virtual bool hasObjects() = 0;
    virtual int32 objectCount() = 0;
    // Null outside 0 .. objectCount - 1.
    virtual FObject* objectAt(int32 index) = 0;
    virtual bool hasText() = 0;
    // False (text untouched) when there is no text.
    virtual bool getText(String& text) = 0;
    virtual bool hasRichText() = 0;
    virtual bool getRichText(String& text) = 0;
    virtual bool hasFiles() = 0;
    virtual int32 fileCount() = 0;
    // Null outside the list and for entries that are no path.
    virtual FPath* fileAt(int32 index) = 0;
    virtual bool hasBitmap() = 0;
    virtual UBitmap* getBitmap() = 0;

protected:
    ~IDataSource() = default;
};

class IMutableDataSource : public IDataSource {
public:
    // {C602D174-A35D-4C27-8166-B667E33FCFDF}
    static constexpr TUID iid = makeTUID(0xC602D174, 0xA35D4C27, 0x8166B667, 0xE33FCFDF);

    // Appends object, adding a reference.
    virtual bool addObject(FObject* object) = 0;
    virtual bool setText(const String& text) = 0;
    virtual bool setRichText(const String& text) = 0;
    // Appends path, taking over the caller's reference.
    virtual bool addFile(FPath* path) = 0;
    // Releases the old bitmap and keeps bitmap, taking over the caller's reference.
    virtual bool setBitmap(UBitmap* bitmap) = 0;

protected:
    ~IMutableDataSource() = default;
};
