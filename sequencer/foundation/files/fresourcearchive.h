// `FResourceArchive`, the one concrete file archive: reads and writes resource archive files
// (".trf"), packs a native folder into one, saves a changed archive into a new file and replaces
// the data of one entry inside an existing file. `FResourceEntry` is its node.
//
// The file is the header line "Tolvane Resource File" CR LF, the entry data, the directory (the
// tree in pre-order, a folder's records closed by a ".." folder record) and a footer whose magic
// gives the version: "TRFF" (32-bit sizes), "TRF2" (32-bit sizes, engine id), "TRF3" (64-bit
// sizes, engine id). Archives read from outside are untrusted: every size, count and name of the
// directory is checked before it is used, and an archive whose names could leave a folder on
// extraction is refused. One thread at a time.
#pragma once

#include "sequencer/foundation/files/ffilearchive.h"

class FCompressionEngine;
class FFileType;
class FMemoryStream;
class FResourceArchive;

class FResourceEntry : public FFileArchiveNode {
public:
    CMOBJECT_CLASS(FResourceEntry, FFileArchiveNode)

    enum EntryFlags : int32 { kEntryFolder = 1, kEntryFile = 2, kEntryCompressed = 4, kEntryUnicodeName = 8 };

    explicit FResourceEntry(int32 kind = kEntryFile) : flags(kind) {}

    CmObject* clone() const override;
    bool isFolder() const override { return (flags & kEntryFolder) != 0; }
    void getDisplayName(String& out) const override { out = name; }
    void getName(String& out) const override { out = name; }
    void setName(const ConstString& newName) override { name = newName; }
    int64 getOffset() const override { return offset; }
    int64 getStoredSize() const override { return storedSize; }
    int64 getUnpackedSize() const override { return unpackedSize; }

    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    bool isCompressed() const { return (flags & kEntryCompressed) != 0; }
    void setOffset(int64 value) { offset = value; }
    void setStoredSize(int64 value) { storedSize = value; }
    void setUnpackedSize(int64 value) { unpackedSize = value; }
    const String& getNameText() const { return name; }

private:
    int32 flags;
    int64 offset = 0;
    int64 storedSize = 0;
    int64 unpackedSize = 0;
    String name;
};

// Chooses what is packed and hears about entries; supplied by the caller, not owned.
class ArchiveFilter {
public:
    virtual ~ArchiveFilter() = default;
    virtual bool accept(FPath* nativePath) = 0;
    virtual void aboutToWrite(FResourceArchive* archive, FResourceEntry* entry) = 0;
    // Setting *abort stops the save.
    virtual void sourceMissing(FResourceArchive* archive, FResourceEntry* entry, bool* abort) = 0;
};

class FResourceArchive : public FFileArchive {
public:
    CMOBJECT_CLASS(FResourceArchive, FFileArchive)

    enum PackOptions : int32 { kPackCompress = 1, kPackRecursive = 2, kPackSkipEmptyFolders = 4 };
    enum Version : int32 { kVersion1 = 1, kVersion2 = 2, kVersion3 = 3 };

    static constexpr const char8* kHeaderLine = "Tolvane Resource File\r\n";
    static constexpr int32 kHeaderLength = 23;
    static constexpr int32 kFooterSizeV1 = 16;
    static constexpr int32 kFooterSizeV2 = 48;
    // Deepest folder nesting an archive may have.
    static constexpr int32 kMaxDepth = 256;

    FResourceArchive();
    explicit FResourceArchive(FPath* archivePath);
    explicit FResourceArchive(FStream* stream);
    ~FResourceArchive() override;

    CmObject* clone() const override { return nullptr; }

    bool open() override;
    bool close() override;
    FStream* openStream(FPath* path, int32 flags, int32* error) override;
    int64 getStreamSize(FStream* stream) override;
    FFileArchiveNode* newNode(bool isFolder) override;
    // Empty files are packed as entries of size 0: a folder packed and extracted again comes back
    // with every file it held. kPackSkipEmptyFolders drops folders without any file below them.
    bool pack(FNPath* nativeFolder, int32 options, UProgressNotifier* progress,
              const FUID* engineClassId) override;
    // Without a target the archive file is replaced by an atomic rename of the new file.
    bool save(int32 options, FPath* target, UProgressNotifier* progress) override;

    virtual bool create(int32 options, const FUID* engineClassId);
    virtual void setFilter(ArchiveFilter* filter) { this->filter = filter; }
    virtual bool setCompressionEngine(const FUID* classId);
    // At the stream's position; false when a size does not fit the format. Deleted entries are
    // left out (their data was not copied); an archive with an offset or size beyond 32 bits is
    // written in the 64-bit version 3.
    virtual bool writeDirectory();

    // Rewrites one entry in place; false when any read, write or move of data fails.
    static bool updateEntry(FPath* archivePath, FPath* entryPath, FPath* sourceFile);

    FCompressionEngine* getEngine() const { return engine; }
    // The version the last open read, or the last writeDirectory wrote.
    int32 getVersion() const { return version; }

private:
    bool readDirectory(int64 fileLength, int64 directoryStart, int32 directorySize, int32 recordCount);
    bool writeEntryData(FStream* source, FStream* target, FResourceEntry* entry, UProgressNotifier* progress);
    bool addEntries(FResourceEntry* folder, FNPath* nativeFolder, int32 options, UProgressNotifier* progress,
                    int64& done, bool& failed);
    bool copyEntries(FResourceArchive* target, FFileArchiveNode* folder, UProgressNotifier* progress);
    int32 writeRecords(FFileArchiveNode* folder, FMemoryStream& out, int32 recordVersion, bool& fits);

    FCompressionEngine* engine = nullptr;
    ArchiveFilter* filter = nullptr;
    bool unicodeNames = true;
    int32 version = 0;
};

// "Tolvane Resource File", "TRFF", "trf", "trf".
const FFileType& resourceFileType();
// Registers the file type and its detector once per process; later calls do nothing.
bool registerResourceFileType();
