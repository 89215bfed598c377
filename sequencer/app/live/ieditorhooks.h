// The editors' services the live application calls. The editors lie above the application layer:
// they implement `IEditorHooks` and install it while the program starts (static initialisation of
// the editors' library), and the application reaches them only through `EditorHooks::get`.
// Headless application tests install a fake or none; without hooks the application builds no
// project editor, no track view and no meter colours, and the track list selection does nothing.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FController;
class MRoot;
class MTrackEvent;
class String;
class UValue;
class UView;
class URect;

// One range of the meter colour model: the colour at the top of the range, the colour at its
// bottom, and where the range ends, counted from the top of a meter (0) down to its bottom (1).
// A range begins where the one before it ends (the first at 0).
struct MeterColourBreakpoint {
    uint32 firstColour;  // 0xAARRGGBB
    uint32 secondColour; // 0xAARRGGBB
    double position;
};

class IEditorHooks {
public:
    virtual ~IEditorHooks() = default;

    // The project editor of the main window for root: an edit context on root, the time edit
    // controller on it with its option 0x4 and timeScaleOffset as its time scale's offset, and
    // the arrange controller on the edit context set as the editor's content controller (the
    // arrange controller is taken off the project manager's listeners again at once: the main
    // window follows the active project itself). One reference for the caller; null for a null
    // root.
    virtual FController* createProjectEditor(MRoot* root, int32 timeScaleOffset) = 0;
    // Appends the editor's part of the window title to title; nothing for anything that is not a
    // project editor.
    virtual void appendTitle(FController* editor, String& title) = 0;
    // The root a project editor shows, or null.
    virtual MRoot* getEditorRoot(FController* editor) = 0;
    // The track view of a project editor (per track its number, name, record-enable and monitor
    // buttons, its events on a seconds ruler), or null. One reference for the caller.
    virtual UView* createTrackView(FController* editor, const URect& frame) = 0;

    // The digital meter scale: the position (0 bottom .. 1 top) of a level in dBFS.
    virtual double meterPositionOfLevel(double decibels) = 0;
    // Installs the ranges as the colour model of every meter view (count 0 installs the
    // default model). Counts above kMaxMeterColours are cut.
    virtual void installMeterColours(const MeterColourBreakpoint* points, int32 count) = 0;
    static constexpr int32 kMaxMeterColours = 16;
    // A channel meter view showing meter (a value whose float is the linear peak amplitude).
    // One reference for the caller.
    virtual UView* createChannelMeterView(const URect& frame, UValue* meter) = 0;

    // The selection of the track list of root's project window.
    virtual void deselectAllTracks(MRoot* root) = 0;
    virtual void selectTrack(MRoot* root, MTrackEvent* track, bool on) = 0;
    // Scrolls the track views of root so that the first selected track shows.
    virtual void showTrackSelection(MRoot* root) = 0;
    // Through the arrange controller of a project editor: unless track is selected already the
    // selection is cleared and track selected; then the track list shows its selection. False
    // without an arrange controller or for a track of another project.
    virtual bool selectOnlyTrack(FController* editor, MTrackEvent* track) = 0;
};

namespace EditorHooks {

inline IEditorHooks*& slot() {
    static IEditorHooks* hooks = nullptr;
    return hooks;
}

// The installed hooks (not owned), or null.
inline IEditorHooks* get() {
    return slot();
}
// Installs hooks (null withdraws them); the installer keeps them alive while installed.
inline void install(IEditorHooks* hooks) {
    slot() = hooks;
}

// The live product's meter colours: red from the top down to -1 dB, orange to yellow-green down
// to -18 dB, green below. Filled from the installed meter scale; false without hooks.
inline bool makeLiveMeterColours(MeterColourBreakpoint (&out)[3]) {
    IEditorHooks* hooks = get();
    if (!hooks) return false;
    out[0] = {0xFFFF2F00u, 0xFFFFA346u, 1.0 - hooks->meterPositionOfLevel(-1.0)};
    out[1] = {0xFFFFA346u, 0xFF4BE600u, 1.0 - hooks->meterPositionOfLevel(-18.0)};
    out[2] = {0xFF4BE600u, 0xFF4BE600u, 1.0};
    return true;
}

// Builds the live product's meter colours and installs them for every meter view; false without
// hooks.
inline bool installLiveMeterColours() {
    MeterColourBreakpoint points[3];
    if (!makeLiveMeterColours(points)) return false;
    get()->installMeterColours(points, 3);
    return true;
}

} // namespace EditorHooks
