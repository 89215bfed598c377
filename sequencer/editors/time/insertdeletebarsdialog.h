// `InsertDeleteBarsDialog`, the controller of the bars dialog (skin template
// "InsertDeleteBarsDialog"): the user picks a first bar, a number of bars, a signature and an
// operation, and inserts, deletes, replaces or reinterprets those bars of the project through
// `MSignatureTrackEvent::processBars`.
//
// Bar numbers are shown as the bar (from 0) + 1 + the transport device's bar offset. The dialog
// opens on the bar of the song position with one bar to process (up to the right locator when the
// song position lies inside the cycle) and the signature in force there, and keeps its numbers
// consistent as they are edited. Its values, found by name through `findValue`, carry the tags
// below; each edit reaches `notify`. The dialog runs modally through
// `UDialogController::runDialog` (answered by the standard dialog's test hook until skins exist).
//
// It owns its values; it points at the signature track without a reference, and lives only
// while the track's project is open (the length of the modal run). Main thread only.
#pragma once

#include "sequencer/ui/dialogs/udialogcontroller.h"

class MSignatureTrackEvent;
class TSignatureValue;
class UIntValue;
class UStringListValue;
class UValue;

class InsertDeleteBarsDialog : public UDialogController {
public:
    // Its class is the base's: "UDialogController".
    enum Tag : int32 {
        kBarPosition = 0,
        kInsert = 1,
        kDelete = 2,
        kReinterpret = 3,
        kReplace = 4,
        kBarsToProcess = 5,
        kSignature = 6,
        kExit = 7,
        kBarPosition2 = 8,
        kProjectBarEnd = 9,
        kOperation = 10,
        kProcess = 11,
    };
    // The largest number of bars one operation processes.
    static constexpr int32 kMaxBars = 10000;

    // Where the transport stands when the dialog opens, in project seconds.
    struct Placement {
        double songPosition = 0.0;
        double leftLocator = 0.0;
        double rightLocator = 0.0;
    };
    // The transport engine's song position and locators; without an engine the transport device's
    // song position and no cycle; without either, all 0.
    static Placement currentPlacement();

    // Sets up the values from the track's project and the transport (see the file comment).
    explicit InsertDeleteBarsDialog(MSignatureTrackEvent* track);
    InsertDeleteBarsDialog(MSignatureTrackEvent* track, const Placement& placement);
    InsertDeleteBarsDialog(const InsertDeleteBarsDialog&) = delete;
    InsertDeleteBarsDialog& operator=(const InsertDeleteBarsDialog&) = delete;
    ~InsertDeleteBarsDialog() override;

    CmObject* clone() const override { return nullptr; }

    // Opens the dialog for the track, modally (window flag 0x2000, title "Process Bars"); nothing
    // for a null or locked track.
    static void open(MSignatureTrackEvent* track);

    // One of the twelve value names, else null.
    UValue* findValue(const char8* name) override;
    // The reactions to the values' edits, by tag.
    void notify(CmObject* sender, int32 message) override;

    UValue* getValue(int32 tag) const;
    int32 getProjectEndShown() const { return projectEndShown; }
    MSignatureTrackEvent* getTrack() const { return track; }

private:
    void barPositionChanged();
    void barPosition2Changed();
    void run(int32 operation);
    int32 shownToBar(int32 shown) const;

    UValue* exitButton = nullptr;
    UIntValue* barPosition = nullptr;
    UValue* insertButton = nullptr;
    UValue* deleteButton = nullptr;
    UValue* reinterpretButton = nullptr;
    UValue* replaceButton = nullptr;
    UIntValue* barsToProcess = nullptr;
    TSignatureValue* signature = nullptr;
    UIntValue* barPosition2 = nullptr;
    UIntValue* projectBarEnd = nullptr;
    UStringListValue* operation = nullptr;
    UValue* processButton = nullptr;
    int32 projectEndShown = 1;
    int32 offset = 0;
    MSignatureTrackEvent* track = nullptr;
};
