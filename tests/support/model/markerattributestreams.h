// The stored forms of a marker attribute table as the tests and fuzz seeds write them: the
// current binary form (the table as an archive object) and the older stream form a version-0
// program wrote (LastUserID, the count, the definitions, then the three column lists), which
// the program itself no longer writes; and a reader that reports class version 0 for the table.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"

#include <cstring>
#include <vector>

// A binary archive reader that reports class version 0 for the marker attribute table, as an
// archive of the older program does.
class OldMarkerAttributeReader : public CmBinaryArchive {
public:
    explicit OldMarkerAttributeReader(FStream* stream) : CmBinaryArchive(stream, false) {}
    int32 getClassVersion(const char8* className) override {
        return className && std::strcmp(className, "PMarkerAttributeSettings") == 0
                   ? 0
                   : CmBinaryArchive::getClassVersion(className);
    }
};

// The older form: int32 lastUserID, int32 count (as given, so a test may forge it), the
// definitions, then the layout's three lists (none when layout is null).
inline void writeOldMarkerAttributeForm(FMemoryStream& stream, int32 lastUserID, int32 count,
                                        const std::vector<PMarkerAttributeDef*>& definitions,
                                        PMarkerViewOptions* layout) {
    CmBinaryArchive writer(&stream, true);
    stream.writeInt32(lastUserID);
    stream.writeInt32(count);
    for (PMarkerAttributeDef* definition : definitions) definition->save(writer);
    if (layout) layout->save(writer);
}

// The table as an object of the binary archive.
inline void writeMarkerAttributeObject(FMemoryStream& stream, PMarkerAttributeSettings& settings) {
    CmBinaryArchive writer(&stream, true);
    writer.writeObject(&settings);
}
