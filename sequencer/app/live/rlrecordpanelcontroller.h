// `RLRecordPanelController`: the controller of the record panel, the small window a live
// recording is run from. It starts and stops recording, offers a one-button easy record (arm
// every track, go to the end, record, lock), locks a running recording against accidental
// stopping, jumps to the end of the project, warns when the record disk is nearly full, shows
// how many tracks record and where the recordings go, shows the date and time, and edits the
// production data and naming switches of the application's record name handler.
//
// Values by tag and name (the skin binds to the names): 1000 "close", 1001 "record", 1002
// "remainingRecordTimeWarning", 1003 "recordingTracks", 1004 "recordFolder", 1005
// "resetRecordFolderIntoProjectFolder", 1006 "gotoEnd", 1007 "dateTime", 1008 "production",
// 1009 "artist", 1010 "engineer", 1011 "director", 1012 "productionInFileName", 1013
// "artistInFileName", 1014 "artistInSubFolder", 1015 "lock", 1016 "easyRecord".
//
// While locked, the "Record" command and the record switch cannot stop the recording, the panel
// window refuses to close ("MsgCloseRequest" answers -1), the transport's and every channel's
// record controls are locked and the audio device's "recordLocked" is on. The lock goes off by
// the user (while recording) or by itself at the first idle step after recording stopped.
//
// A record folder the user chooses ("recordFolder", through the folder selector) becomes its
// "Audio" subfolder. Picking it in the selector is the user's confirmation, so a folder outside
// the project is used too; an "Audio" that is a link leading out of the chosen folder is refused.
//
// The panel follows the audio device, the transport and the name handler as their dependent:
// folder, remaining time and format changes update the shown device values at once; record
// state changes only mark the panel, and the next idle step refreshes it. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

#include <ctime>

class FMessage;
class MRoot;
class PluxDeck;
class RLRecordNameHandler;
class TGTransport;
class UValue;
class UValueContainer;

class RLRecordPanelController : public FController {
public:
    FOBJECT_TYPE(RLRecordPanelController, FController)

    enum Tag : int32 {
        kTagClose = 1000,
        kTagRecord = 1001,
        kTagRemainingTimeWarning = 1002,
        kTagRecordingTracks = 1003,
        kTagRecordFolder = 1004,
        kTagResetRecordFolder = 1005,
        kTagGotoEnd = 1006,
        kTagDateTime = 1007,
        kTagProduction = 1008,
        kTagArtist = 1009,
        kTagEngineer = 1010,
        kTagDirector = 1011,
        kTagProductionInFileName = 1012,
        kTagArtistInFileName = 1013,
        kTagArtistInSubFolder = 1014,
        kTagLock = 1015,
        kTagEasyRecord = 1016,
    };
    // The values' names, by which the skin binds its views to them (the views take the same names).
    static constexpr const char8* kNameClose = "close";
    static constexpr const char8* kNameRecord = "record";
    static constexpr const char8* kNameRemainingTimeWarning = "remainingRecordTimeWarning";
    static constexpr const char8* kNameRecordingTracks = "recordingTracks";
    static constexpr const char8* kNameRecordFolder = "recordFolder";
    static constexpr const char8* kNameResetRecordFolder = "resetRecordFolderIntoProjectFolder";
    static constexpr const char8* kNameGotoEnd = "gotoEnd";
    static constexpr const char8* kNameDateTime = "dateTime";
    static constexpr const char8* kNameProduction = "production";
    static constexpr const char8* kNameArtist = "artist";
    static constexpr const char8* kNameEngineer = "engineer";
    static constexpr const char8* kNameDirector = "director";
    static constexpr const char8* kNameProductionInFileName = "productionInFileName";
    static constexpr const char8* kNameArtistInFileName = "artistInFileName";
    static constexpr const char8* kNameArtistInSubFolder = "artistInSubFolder";
    static constexpr const char8* kNameLock = "lock";
    static constexpr const char8* kNameEasyRecord = "easyRecord";
    // Bits of the state word.
    enum StateFlags : int32 {
        kRefreshRecordState = 1, // refresh the record state at the next idle step
        kLockWhenRecording = 2,  // switch the lock on as soon as the recording runs
        kPanelOpen = 4,          // the panel's window is open (its "Before Open" came, no "Before Close")
    };
    // At or below this many minutes left the panel warns.
    static constexpr int32 kWarningMinutes = 5;
    static constexpr const char16* kSelectFolderTitle = u"Select Record Folder";

    // The "marker" sub-controller for the project's marker track: one reference for the caller,
    // or null (no marker track). Installed by the editors; without a maker none is made.
    using MarkerControllerMaker = FController* (*)(MRoot* project);
    static void setMarkerControllerMaker(MarkerControllerMaker maker);
    // The seconds since the epoch the shown date and time are taken from (null: the system
    // clock); a test hook.
    using NowSource = std::time_t (*)();
    static void setNowSource(NowSource source);

    // nameHandler may be null (the naming fields then do nothing); a reference is added. Makes
    // the values, fills them, and follows the audio device, the transport and the name handler;
    // listens to the idle step.
    explicit RLRecordPanelController(RLRecordNameHandler* nameHandler);
    // Copies the values, the name handler and marker references and the state word; the copy
    // follows nothing.
    RLRecordPanelController(const RLRecordPanelController& other);
    RLRecordPanelController& operator=(const RLRecordPanelController&) = delete;
    // Stops following, leaves the idle step, enables the mixer's "allRecordEnable" again and
    // releases the marker controller and the name handler.
    ~RLRecordPanelController() override;

    CmObject* clone() const override { return new RLRecordPanelController(*this); }

    // The panel's values by name, then the devices' parameters (audio device, mixer, transport).
    UValue* findValue(const char8* name) override;
    // Own values; "projectTime" the transport's "time"; else the audio device's, the mixer's and
    // the transport's objects and parameters, in that order. "marker" the marker controller.
    FUnknown* getObject(const char8* name) override;
    // "marker": made once on the active project's marker track (no reference for the caller);
    // null for other names and without a marker track.
    FController* createSubController(const char8* name);

    // "Idle"; "Interpret" of "Transport" "Record", "Insert Marker", "Lock Record" while the
    // panel's window is open or the recording is locked (else 0, for the application, which opens
    // the panel for "Lock Record"), and of "Edit" "Record Enable All Tracks"; "MsgCloseRequest"
    // (-1 while locked); the window's "Before Open" and "Before Close" (answered 0). 0 for
    // anything else.
    int32 handleMessage(FMessage* message) override;
    // The devices' changes and the user's edits of the values (message 1).
    void notify(CmObject* sender, int32 message) override;
    // The name handler's changes refill the naming fields; else as a controller hears them.
    void update(FUnknown* changed, int32 message) override;

    // The remaining-time warning, the recording tracks and the record folder from the device.
    void updateDeviceValues();
    // "record" from the transport, the enable states, the automatic lock and unlock.
    void updateRecordState();
    // "dateTime": the short date, then "  /  hh:mm:ss".
    void updateDateTime();
    // The texts and switches from the name handler's record data.
    void updateNameFields();
    // Arms every track, goes to the end, starts recording and locks once it runs.
    void easyRecord();
    // The folder selector on the current record folder; its "Audio" subfolder becomes the
    // record folder (see the class comment for the folder rule).
    void chooseRecordFolder();

    UValueContainer* getValues() const { return values; }
    RLRecordNameHandler* getNameHandler() const { return nameHandler; }
    int32 getStateFlags() const { return stateFlags; }
    bool isLocked() const;

private:
    void makeValues();
    void follow();
    void setLocked(bool locked);
    void onRecordEdited(bool on);
    void onValueEdited(UValue* value);
    // Performs "Transport" "Locate End".
    static int32 locateEnd();
    int32 interpret(FMessage* message);

    UValueContainer* values = nullptr;
    RLRecordNameHandler* nameHandler = nullptr;
    FController* markerController = nullptr;
    int32 stateFlags = 0;
    // What the panel follows (the ones it registered with, so that it leaves the same ones).
    PluxDeck* deck = nullptr;
    TGTransport* transport = nullptr;
    bool followsHandler = false;
    bool listensToIdle = false;
};
