// `PluxPresetMedium`: a plug-in preset file (".pluxpreset") as a medium of the media world.
//
// Opening reads the file's class id and chunk list and fills the medium's attribute set with the
// plug-in's name, vendor and category (when the class is registered) and with what the file's
// "Info" chunk (the MetaInfo XML) holds. Storing the attributes rewrites that chunk without ever
// touching the preset in place: the file is read whole, the new file is written beside it,
// synced and renamed over it, so a failure at any step leaves the preset as it was.
//
// Stored preset files are outside data: the chunk list is bounded by the file (see
// pluxpresetarchive.h) and the MetaInfo by its own limits (pluxmetainfo.h). Nothing read from a
// preset loads a module. Main thread only.
#pragma once

#include "sequencer/audio/files/audiofileinterfaces.h"
#include "sequencer/base/objects/fuid.h"

#include <string>

class FNPath;
class IPluxStream;
namespace TolMedia {
class PAttributes;
}

class PluxPresetMedium : public CmObject, public IAudioFileAttributes {
public:
    CMOBJECT_CLASS(PluxPresetMedium, CmObject)

    // Attribute ids and values of a preset medium (the file's own ids are in
    // AudioFileAttributes).
    static constexpr const char8* kMediaTypeValue = "PluxPreset";
    static constexpr const char8* kUnitTypePath = "PLX3UnitTypePath";
    static constexpr const char8* kUnitTypeProgram = "program";
    static constexpr const char8* kUniqueID = "PLX3UniqueID";
    static constexpr const char8* kPlugInCategory = "PlugInCategory";
    static constexpr const char8* kPlugInName = "PlugInName";
    static constexpr const char8* kPlugInVendor = "PlugInVendor";
    static constexpr const char8* kMusicalMidiInstrument = "MusicalMidiInstrument";
    // A sub-category text beginning with this marks an instrument (case-sensitive).
    static constexpr const char16* kInstrumentPrefix = u"Instrument";

    // Without a path only "MediaType" is set; with one the preset is read (a reference is kept).
    explicit PluxPresetMedium(FNPath* path = nullptr);
    PluxPresetMedium(const PluxPresetMedium& other);
    PluxPresetMedium& operator=(const PluxPresetMedium&) = delete;
    ~PluxPresetMedium() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // The same flags, class id and path, with its own references on the path and the set.
    CmObject* clone() const override { return new PluxPresetMedium(*this); }

    // The medium's attributes (lent).
    IMediaAttributes* getAttributes() override;
    // Rewrites the preset's "Info" chunk from the attributes; false, the file unchanged, when the
    // preset cannot be read, its "Info" chunk is not the last chunk, or writing fails.
    bool saveAttributes() override { return storeMetaInfo(); }
    bool setChunkEnabled(const char8*, bool) override { return false; }
    // The preset file exists and is not read-only.
    bool canStoreMetadata() override { return isWritable(); }

    bool storeMetaInfo();
    bool isWritable();

    // Reads a preset from a stream into the medium (what opening the file does after "MediaType"
    // and "FilePath"); false when the header or the chunk list cannot be read.
    bool readPreset(IPluxStream* stream);
    // The preset bytes with their "Info" chunk replaced by the MetaInfo of the attributes; false
    // when the bytes are no preset or the "Info" chunk is not the last chunk.
    bool rewriteMetaInfo(const std::string& preset, std::string& out);

    bool isPluginInstalled() const { return pluginInstalled; }
    bool isReadOk() const { return readOk; }
    const FUID& getClassID() const { return classID; }
    FNPath* getPath() const { return path; }

private:
    void readFile();

    bool pluginInstalled = false;
    bool readOk = false;
    FNPath* path = nullptr;
    TolMedia::PAttributes* attributes = nullptr;
    FUID classID;
};
