// `MemoryDataSource`: the data source a sender fills before it hands the data on (a drag pack, the
// clipboard). It keeps objects with a reference of its own, owns its paths and its bitmap, and
// answers text and rich text only when they are not empty. It answers the ids of
// `IDataSource` and `IMutableDataSource` with the same interface. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/window/dragdrop/idatasource.h"

#include <vector>

class MemoryDataSource : public CmObject, public IMutableDataSource {
public:
    // A new empty source with one reference for the caller, or null without memory.
    static IMutableDataSource* create();

    MemoryDataSource();
    ~MemoryDataSource() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    bool hasObjects() override;
    int32 objectCount() override;
    FObject* objectAt(int32 index) override;
    bool hasText() override;
    bool getText(String& out) override;
    bool hasRichText() override;
    bool getRichText(String& out) override;
    bool hasFiles() override;
    int32 fileCount() override;
    FPath* fileAt(int32 index) override;
    bool hasBitmap() override;
    UBitmap* getBitmap() override;

    bool addObject(FObject* object) override;
    bool setText(const String& value) override;
    bool setRichText(const String& value) override;
    bool addFile(FPath* path) override;
    bool setBitmap(UBitmap* value) override;

private:
    std::vector<FObject*> objects; // a reference each
    std::vector<FPath*> files;     // owned
    String text;
    String richText;
    UBitmap* bitmap = nullptr;
};
