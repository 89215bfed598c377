// The binary forms of columns and column lists that an older program wrote (class version 0 of
// both), which this program reads but no longer writes: a column with an int16 movable switch in
// place of its flags and no user attributes, a list with an int32 of flags after its columns and
// no sorting column. Tests and fuzz seeds write them with `earlierColumnListBytes`.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/support/bytes.h"

#include <string>
#include <vector>

// One column as the older program stored it.
struct EarlierColumnFields {
    int32 width;
    int32 minWidth;
    const char16* name;
    int32 number;
    bool movable;
};

class EarlierColumn : public UColumn {
public:
    explicit EarlierColumn(const EarlierColumnFields& fields) : fields(fields) {}
    const char8* getClassName() const override { return "UColumn"; }
    const MetaClass* getMetaClass() const override { return &UColumn::metaClass; }
    bool save(CmArchive& archive) override {
        FStream* stream = archive.getStream();
        stream->writeInt32(fields.width);
        stream->writeInt32(fields.minWidth);
        String(fields.name).writeToArchive(archive);
        stream->writeInt32(fields.number);
        stream->writeInt16(fields.movable ? 1 : 0);
        return archive.checkStream() == 0;
    }

private:
    EarlierColumnFields fields;
};

class EarlierColumnList : public UColumnList {
public:
    EarlierColumnList(const std::vector<EarlierColumnFields>& columns, int32 flags)
        : storedColumns(columns), storedFlags(flags) {}
    const char8* getClassName() const override { return "UColumnList"; }
    const MetaClass* getMetaClass() const override { return &UColumnList::metaClass; }
    bool save(CmArchive& archive) override {
        CmLinkedList held;
        held.setOwnership(CmContainer::kOwning);
        for (const EarlierColumnFields& fields : storedColumns) held.add(new EarlierColumn(fields));
        held.save(archive);
        archive.getStream()->writeInt32(storedFlags);
        return archive.checkStream() == 0;
    }

private:
    std::vector<EarlierColumnFields> storedColumns;
    int32 storedFlags;
};

// A binary archive holding one column list in the older form, both classes recorded at version 0.
inline std::string earlierColumnListBytes(const std::vector<EarlierColumnFields>& columns, int32 flags) {
    FMemoryStream stream;
    {
        auto* list = new EarlierColumnList(columns, flags);
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(list);
        list->release();
    }
    return withRecordedClassVersion(withRecordedClassVersion(streamBytes(stream), "UColumnList", 0),
                                    "UColumn", 0);
}
