// `RLRecordData`: the record settings of one project: production, artist, engineer and director
// (they feed the record file names and the Broadcast Wave metadata of new recordings), the naming
// switches, every record folder the project ever recorded into and the active one.
//
// Stored forms. Attributes: "production", "artist", "engineer", "director" (always), the switches
// "productionForFile", "artistForFile", "artistForFolder" (1, only when set), "record-folders" (a
// sub-list with one set holding the folder list's own stored form) and "active-record-folder"
// (an object list with one folder). Binary: that attribute set in its binary form.
//
// The record is outside data when read from a project file: only folder paths are taken from the
// folder list, at most kMaxRecordFolders of them; a folder read here is only a wish, the name
// handler decides whether it may be recorded into. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmArray;
class FNPath;

class RLRecordData : public CmObject {
public:
    CMOBJECT_CLASS(RLRecordData, CmObject)

    // The keys of the record folders and of the active one.
    static constexpr const char8* kFoldersKey = "record-folders";
    static constexpr const char8* kActiveFolderKey = "active-record-folder";

    // The naming switches.
    enum NamingFlags : int32 {
        kProductionForFile = 1, // the production is part of the file names
        kArtistForFile = 2,     // the artist is part of the file names
        kArtistForFolder = 4,   // the artist is a subfolder of the record folder
    };
    // The folders a restore takes at most.
    static constexpr int32 kMaxRecordFolders = 1000;

    RLRecordData();
    // A deep copy: texts, switches, the folder list and the active folder.
    RLRecordData(const RLRecordData& other);
    RLRecordData& operator=(const RLRecordData&) = delete;
    ~RLRecordData() override;

    CmObject* clone() const override { return new RLRecordData(*this); }
    // Reads a binary attribute set, then restores from it.
    bool load(CmArchive& archive) override;
    // Stores into a new attribute set and writes it in binary form.
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // Keys read in any order; missing texts and switches become empty and cleared, a missing
    // folder list or active folder leaves them as they are.
    bool restoreAttributes(FAttributes& attributes) override;

    const String& getProduction() const { return production; }
    const String& getArtist() const { return artist; }
    const String& getEngineer() const { return engineer; }
    const String& getDirector() const { return director; }
    void setProduction(const String& text) { production = text; }
    void setArtist(const String& text) { artist = text; }
    void setEngineer(const String& text) { engineer = text; }
    void setDirector(const String& text) { director = text; }

    int32 getNamingFlags() const { return namingFlags; }
    bool hasFlag(int32 flag) const { return (namingFlags & flag) != 0; }
    void setFlag(int32 flag, bool on) { namingFlags = on ? (namingFlags | flag) : (namingFlags & ~flag); }

    // Every folder ever activated (entries are `FNPath`, owned).
    const CmArray& getRecordFolders() const { return *recordFolders; }
    int32 countRecordFolders() const;
    const FNPath& getActiveRecordFolder() const { return *activeRecordFolder; }
    // Appends a copy of folder unless an equal one is listed, and makes it the active folder.
    // True.
    bool addRecordFolder(const FNPath& folder);

private:
    String production;
    String artist;
    String engineer;
    String director;
    int32 namingFlags = 0;
    CmArray* recordFolders;
    FNPath* activeRecordFolder;
};
