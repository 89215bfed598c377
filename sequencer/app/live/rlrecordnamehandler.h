// `RLRecordNameHandler`: where the live recorder's files go and what they are called. One per
// application, made after start-up and handed to the main window and the record panel.
//
// It owns the current `RLRecordData`, follows the active project (restoring the record settings
// from the project's root attribute "RLRD" on activation and storing them back before every save
// and on deactivation), registers itself with the audio device as the record-file-name provider
// and as the record-file path service of the audio channels, pushes the record folder into the
// project's pool and the audio device, and sets the default Broadcast Wave description and author
// of new recordings.
//
// Names: "<prefix> - <track>_<take>", the prefix being the production and/or the artist as their
// switches ask ("P", "A" or "P - A"); without a prefix the name is "<track>_<take>". The name is
// made a legal file name, cut to 128 characters before the take ("_%02d") is added; a file of that
// name already there is never written over ("Kick_02-01").
//
// Folders: the active record folder, with the artist as one subfolder when its switch is set. The
// artist becomes one legal folder name (separators and control characters "_"; an artist that
// would name "." or ".." adds no subfolder). A folder read from a project is recorded into only
// inside the project's folder (after resolving links) or when the user confirms it; otherwise the
// project's "Audio" folder is used. A project saved into another folder takes its record folder
// along when that was the project's own "Audio" folder (the next takes go beside the file the user
// now works in); a folder the user chose elsewhere stays.
//
// Threads: everything on the main thread, except the name and path operations, which the
// recorder's control thread calls too; there they read the name prefix and a copy of the record
// folder under a short lock of their own.
#pragma once

#include "sequencer/audio/device/irecordnameprovider.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/engine/mixerdevice/irecordfilepathservice.h"
#include "sequencer/model/project/iprojectmanager.h"
#include "sequencer/model/project/iroot.h"

#include <mutex>

class MRoot;
class PPool;
class RLRecordData;

class RLRecordNameHandler : public FObject,
                            public IRecordNameProvider,
                            public IProjectListener,
                            public IRootListener,
                            public IRecordFilePathService {
public:
    FOBJECT_TYPE(RLRecordNameHandler, FObject)

    // The root attribute that holds a project's record settings.
    static constexpr const char8* kAttributeKey = "RLRD";
    // The settings group and key of the engineer a new project starts with.
    static constexpr const char8* kSettingsGroup = "RLRecordNameHandler";
    static constexpr const char8* kEngineerKey = "engineer";
    // The longest name before the take number.
    static constexpr int32 kMaxNameLength = 128;
    static constexpr const char16* kFolderMissingText =
        u"Active record location is not available.\nRecord location is set to project folder.";

    // Registers as the audio device's name provider and as the record-path service, takes data
    // (a reference added) or a new empty record, and listens to the project manager.
    explicit RLRecordNameHandler(RLRecordData* data = nullptr);
    RLRecordNameHandler(const RLRecordNameHandler&) = delete;
    RLRecordNameHandler& operator=(const RLRecordNameHandler&) = delete;
    // Withdraws the provider, the path service and the listener; drops the data.
    ~RLRecordNameHandler() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // A change of the data (other than message 3) is told to the handler's dependents as 1; a move
    // of the active project's pool folder lets the record folder follow it.
    void update(FUnknown* changed, int32 message) override;

    RLRecordData* getData() const { return data; }
    // Replaces the data (a reference added), then applies the folder, the names and the defaults.
    void setData(RLRecordData* data);

    // The folder for new recordings: the active folder (none while no folder was ever added),
    // with the artist's subfolder when asked for.
    FNPath getRecordPath() const;
    // Gives getRecordPath() to the active project's pool and to the audio device.
    void applyRecordFolder();
    // Recomputes the name prefix; when it changed, the prepared record files are renamed.
    void refreshNames();
    // The default Broadcast Wave description ("production - artist - Director: director") and
    // author (the engineer), the application's name where they are empty.
    void updateBroadcastDefaults();

    void setProduction(const String& text);
    void setArtist(const String& text);
    void setEngineer(const String& text);
    void setDirector(const String& text);
    void setProductionInFileName(bool on);
    void setArtistInFileName(bool on);
    void setArtistInSubFolder(bool on);
    bool isProductionInFileName() const;
    bool isArtistInFileName() const;
    bool isArtistInSubFolder() const;
    // Lists folder (unless an equal one is listed) and makes it the active folder. True.
    bool addRecordFolder(const FNPath& folder);
    // Makes the active project's "Audio" folder (created when missing) the active folder.
    void resetRecordFolderToProject();
    // Empty texts and switches, the engineer from the settings, the project's folder.
    void resetToDefaults();

    // The name prefix of the current data; false (and prefix empty) when there is none.
    bool getNamePrefix(String& prefix) const;
    // The name of a record file as the provider answers it; false when there is no prefix.
    static bool makeRecordFileName(const String& prefix, const String& trackName, int64 take, String& out);
    // The artist as one folder name; empty when it names no folder.
    static String makeArtistFolderName(const String& artist);

    // Restores the record settings of root ("RLRD"); false, changing nothing, without them or
    // without a folder to record into.
    bool restoreFromRoot(MRoot& root);
    // Stores the record settings into root under "RLRD".
    void storeIntoRoot(MRoot& root);

    // IRecordNameProvider.
    int32 getRecordFileName(const char16* trackName, int64 takeNumber, char16* out) override;
    // IRecordFilePathService (makeRecordPath): the active project's record folder (the channel's
    // own folder when it has one), the provider's name or "<track>_<take>", the record file type's
    // extension, made unique. Null without a project or record folder.
    FNPath* makeRecordFilePath(const String& name, const FNPath* folder) override;

    // IProjectListener.
    void projectActivated(IRoot* root) override;
    void projectDeactivated(IRoot* root) override;
    void projectAdded(IRoot*) override {}
    void projectRemoved(IRoot* root) override;
    int32 mayRemoveProject(IRoot*) override { return 0; }
    // IRootListener: before the active project is saved its record settings go into it, and the
    // engineer into the settings.
    void beforeSave(IRoot* root) override;

private:
    void takeData(RLRecordData* data);
    void dropData();
    // Hands the data as it is now to the pool, the device and the dependents.
    void publishData();
    // The prefix of the data as it is now (main thread).
    bool computePrefix(String& prefix) const;
    void setFlag(int32 flag, bool on);
    // Listens to pool (a reference kept), null: to none.
    void watchPool(PPool* pool);
    // Notes the active project's "Audio" folder as it is now.
    void noteProjectAudioFolder();
    // After the active project moved into another folder: when the active record folder was the
    // project's "Audio" folder, the new "Audio" folder (made when missing) becomes it.
    void followProjectFolder();

    RLRecordData* data = nullptr;
    // The last computed prefix and a copy of the record folder the pool was last given; also read
    // off the main thread, under prefixLock.
    String cachedBaseName;
    FNPath poolFolderCopy{FPath::kFolder};
    bool hasPoolFolder = false;
    mutable std::mutex prefixLock;
    // The root the handler listens to before its saves.
    MRoot* savingRoot = nullptr;
    // The active project's pool while the handler listens to it, and that project's "Audio"
    // folder as last seen.
    PPool* watchedPool = nullptr;
    FNPath projectAudio{FPath::kFolder};
    bool hasProjectAudio = false;
    class MProject* registeredWith = nullptr;
};
