// The interfaces through which other modules use an audio file: its media attributes
// (`IAudioFileAttributes`), the set-up of a new file for writing (`IAudioFileSetup`) and the check
// of an existing file (`IAudioFileStatus`). `AudioFile` answers all three; the ids of the last two
// are also class ids under which the class factory makes a new `AudioFile`.
//
// Their ids and the order of their operations are part of the contract with those modules. Used
// on the thread that owns the file.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FFileType;
class IAudioAccessor;
class IMediaAttributes;

// The media attribute set of a file and the saving of the metadata it holds into the file.
class IAudioFileAttributes : public FUnknown {
public:
    // {06B8B3E9-B578-47D6-9BB3-8F2D664899AD}
    static constexpr TUID iid = makeTUID(0x06B8B3E9, 0xB57847D6, 0x9BB38F2D, 0x664899AD);

    // Reads the header first; the set is lent (no reference added) for the file's lifetime.
    virtual IMediaAttributes* getAttributes() = 0;
    // Writes the metadata of the set into the file's header; false when that fails.
    virtual bool saveAttributes() = 0;
    // "BWF" switches the Broadcast-Wave chunk, "IXML" the iXML chunk; false for other ids.
    virtual bool setChunkEnabled(const char8* id, bool on) = 0;
    // The file's format stores metadata chunks.
    virtual bool canStoreMetadata() = 0;

protected:
    ~IAudioFileAttributes() = default;
};

// Writing a new file: the formats to choose from, its path and format, and the writer.
class IAudioFileSetup : public FUnknown {
public:
    // {A03CBE81-E5DB-473E-A908-23686A34D4BF}
    static constexpr TUID iid = makeTUID(0xA03CBE81, 0xE5DB473E, 0xA9082368, 0x6A34D4BF);

    // The formats of the handler registry.
    virtual int32 getFileTypeCount() = 0;
    virtual bool getFileType(int32 index, FFileType& out) = 0;
    // Takes the path when path is a path object of this program; false otherwise.
    virtual bool setPath(FUnknown* path) = 0;
    virtual void setSampleFormat(int32 format) = 0;
    virtual void setSampleSize(int32 bits) = 0;
    virtual void setChannelCount(int32 channels) = 0;
    virtual void setSampleRate(double rate) = 0;
    // Creates the file and answers an accessor that writes into it, with one reference.
    virtual IAudioAccessor* createWriter() = 0;

protected:
    ~IAudioFileSetup() = default;
};

// Checking an existing file.
class IAudioFileStatus : public FUnknown {
public:
    // {98ECBB42-93A1-4849-98FE-6F8C40EC22D3}
    static constexpr TUID iid = makeTUID(0x98ECBB42, 0x93A14849, 0x98FE6F8C, 0x40EC22D3);

    // Answers of getStatus.
    enum Status : int32 {
        kStatusOk = 0,
        kStatusNoHandler = 1,
        kStatusParseFailed = 2,
        kStatusUnreadable = 4,
        kStatusNotSeekable = 8,
    };

    virtual bool setPath(FUnknown* path) = 0;
    // Reads the header, then one of Status.
    virtual int32 getStatus() = 0;

protected:
    ~IAudioFileStatus() = default;
};
