// `IMediaPool`, the media pool's interface for the audio layer (recording, export): its media and
// folders reached by folder IDs, without the pool's class. A pool answers it through
// queryInterface under either of its two ids (the export asks for the second).
//
// Media and paths cross it as interface pointers: a medium argument counts when it is a media
// descriptor, a path argument when it is an `FNPath`; anything else gives kInvalidArgument and
// changes nothing. Media handed out are lent (no reference). Results: kResultOk, kResultFalse
// (false, not found), kInvalidArgument (also for a folder ID that names no entry where noted)
// and kResultFailed. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IMediaPool : public FUnknown {
public:
    // {88DF00F6-1CA5-4C51-AB1F-920D4D772809}
    static constexpr TUID iid = makeTUID(0x88DF00F6, 0x1CA54C51, 0xAB1F920D, 0x4D772809);
    // {E56F4D64-DCE5-4A7C-A412-F817B79F0F9B}
    static constexpr TUID exportIid = makeTUID(0xE56F4D64, 0xDCE54A7C, 0xA412F817, 0xB79F0F9B);

    // kind "audio" or "video" (any case) counts the media of that class; other or null, all.
    virtual int32 countMedia(const char8* kind) = 0;
    // The index-th medium of that kind in tree order, or null.
    virtual FUnknown* getMediumAt(int32 index, const char8* kind) = 0;
    // The first medium whose first file is path, or null.
    virtual FUnknown* findMediumByPath(FUnknown* path) = 0;
    // Ok when moved or already in the Trash.
    virtual tresult moveMediumToTrash(FUnknown* medium) = 0;
    // folderID 0 (or one that names no folder) inserts into the default folder.
    virtual tresult insertMediumInFolder(FUnknown* medium, int32 folderID) = 0;
    // kResultFailed without an open pool window.
    virtual tresult isMediumSelected(FUnknown* medium) = 0;
    virtual tresult showMediumInPoolWindow(FUnknown* medium) = 0;
    // name "audio" or "trash" (any case): writes that folder's ID to id when it exists; ok when
    // id is then non-zero (callers pass 0).
    virtual tresult getFolderID(const char8* name, int32& id) = 0;
    // The first folder below parentID (depth first) with exactly that name.
    virtual tresult findFolderByName(int32 parentID, const char16* name, int32& id) = 0;
    // The index-th folder below parentID, depth first.
    virtual tresult getFolderAt(int32 parentID, int32 index, int32& id) = 0;
    // Ok when a folder with that positive ID exists.
    virtual tresult checkFolder(int32 folderID) = 0;
    // The folder's name (lent), or null.
    virtual const char16* getFolderName(int32 folderID) = 0;
    virtual tresult renameFolder(int32 folderID, const char16* name) = 0;
    virtual tresult addFolder(int32 parentID, const char16* name, int32& id) = 0;
    // The Audio folder or a folder inside it becomes the folder that receives recordings.
    virtual tresult setRecordFolder(int32 folderID) = 0;
    virtual tresult setFolderExpanded(int32 folderID, bool expanded) = 0;
    virtual tresult reserved() = 0;
    // The working directory's "Audio" folder (made when missing), with one reference.
    virtual tresult getAudioFolderPath(FUnknown*& path) = 0;
    virtual int32 getUserAttributeCount() = 0;
    // The title (lent), or null.
    virtual const char16* getUserAttributeTitle(int32 index) = 0;
    // Writes "UserAttr<id>" of the index-th user attribute into buffer (size bytes).
    virtual tresult getUserAttributeKey(int32 index, char8* buffer, int32 size) = 0;
    virtual tresult setAudioEngineSuspended(bool suspended) = 0;
    virtual tresult isMediumInTrash(FUnknown* medium) = 0;
    // Ok when the medium and its files went; kResultFalse when it stayed.
    virtual tresult deleteMedium(FUnknown* medium) = 0;
    virtual tresult findMediumFolderID(FUnknown* medium, int32& id) = 0;
    // Ok when moved or already there; kResultFalse when the move was refused.
    virtual tresult moveMediumToFolder(FUnknown* medium, int32 folderID) = 0;

protected:
    ~IMediaPool() = default;
};
