// `TTempoController`, the small controller through which the transport device shows and edits
// the project tempo. It publishes three values the transport panel binds to by name: "tempo"
// (4026, BPM, 120), "rehearsalTempo" (4027, the slow-down switch) and "masterOn" (4028, the
// tempo map is in force). The device keeps them in step with the transport's tempo track
// (`updateFromTempoTrack`, `showTempoAt`, set without an edit report); user edits of them reach
// the controller's change handler and become tempo-track edits:
//
// - a typed tempo sets the rehearsal tempo while the track is in rehearsal mode; otherwise it
//   changes nothing in the model; 0 or less is ignored;
// - "rehearsalTempo" slows down by 0.75 (or back by 4/3): in rehearsal mode by editing the tempo
//   value, otherwise by the project track's slow-down;
// - "masterOn" switches the track's rehearsal mode (master off = rehearsal mode); with the
//   Control modifier it stays as it was and the command "Project" / "Open Tempo Track" runs.
//
// Main thread only. Its class name reads "FController": it is not registered on its own.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class MTempoTrackEvent;
class TTempoTrack;
class UValue;
class UValueContainer;

// Tells the controller the modifier keys of the click that changed a value and resets them.
class ITempoControllerOwner {
public:
    // Bits of the UI controller's modifier state (1 Shift, 2 Alt, 4 Control).
    virtual int32 getModifiers() = 0;
    virtual void resetModifiers() = 0;
    // The change of a value is worth keeping: the transport device is marked modified.
    virtual void markModified() = 0;

protected:
    ~ITempoControllerOwner() = default;
};

class TTempoController : public FController {
public:
    enum Tag : int32 { kTagTempo = 4026, kTagRehearsalTempo = 4027, kTagMasterOn = 4028 };
    // The slow-down factor of the rehearsal switch.
    static constexpr float kSlowDown = 0.75f;

    // context is kept and never used here; owner is not counted.
    TTempoController(void* context, ITempoControllerOwner* owner);
    TTempoController(const TTempoController&) = delete;
    TTempoController& operator=(const TTempoController&) = delete;
    ~TTempoController() override;

    // "FController": the controller has no class name of its own.
    const char8* getClassName() const override { return "FController"; }
    // The container's values by name.
    UValue* findValue(const char8* name) override;
    // The change handler: dispatches the edits of the three values by tag.
    void notify(CmObject* sender, int32 message) override;

    void setOwner(ITempoControllerOwner* newOwner) { owner = newOwner; }
    ITempoControllerOwner* getOwner() const { return owner; }
    void* getContext() const { return context; }

    // "tempo" shows the track's tempo at the tick position (nothing without a track).
    void showTempoAt(TTempoTrack* track, double position);
    // "masterOn", "tempo" and, for a project track as master, "rehearsalTempo" follow track.
    void updateFromTempoTrack(TTempoTrack* track, double position);

    UValue* getTempoValue() const { return tempo; }
    UValue* getRehearsalValue() const { return rehearsal; }
    UValue* getMasterValue() const { return master; }
    float getSavedTempo() const { return savedTempo; }

    // The transport's tempo track (the engine's map), and the same object when it is the
    // project's tempo track.
    static TTempoTrack* transportTempoTrack();
    static MTempoTrackEvent* projectTempoTrack();

private:
    void onTempoEdited(float bpm);
    void onRehearsalSwitched(bool on);
    void onMasterSwitched(bool on);

    // The tempo-track edits the three values turn into: the track's undoable edits.
    static void changeRehearsalTempo(MTempoTrackEvent* track, float bpm);
    static bool setSlowDown(MTempoTrackEvent* track, bool on);
    static bool isSlowedDown(MTempoTrackEvent* track);
    static void openTempoTrack();

    ITempoControllerOwner* owner;
    void* context;
    UValueContainer* values;
    UValue* tempo = nullptr;
    UValue* rehearsal = nullptr;
    UValue* master = nullptr;
    float savedTempo = 56.789f;
    // The state of "masterOn" before the last edit, so a Control-click can put it back.
    bool masterBefore = false;
};
