// The templates of the live product's panels and dialogs: the record panel, the mixdown
// options, the project setup and the key command list.
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/app/live/rlrecordpaneltoggler.h"
#include "sequencer/app/live/skin/liveskin.h"
#include "sequencer/app/live/skin/liveskinelements.h"
#include "sequencer/app/mixdown/pmixdownui.h"
#include "sequencer/app/project/parrangesetupdialog.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/standard/gcommandeditcontroller.h"
#include "sequencer/ui/views/uview.h"

namespace liveskin {

namespace {

constexpr int32 kRowHeight = 20;
constexpr int32 kButtonHeight = 24;

} // namespace

UIViewElement* makeRecordPanel() {
    // The views take the names of the panel controller's values they show.
    using Panel = RLRecordPanelController;
    constexpr int32 kWidth = 540;
    constexpr int32 kHeight = 372;
    UIViewElement* panel =
        frame(RLRecordPanelToggler::kTemplateName, "dialogframe", {0, 0, kWidth, kHeight}, UView::kAttachAll);

    // The transport row. "record" is a switch mirroring the transport: a click while a take runs
    // asks to stop it.
    panel->addView(toggleButton(Panel::kNameRecord, "Record", {10, 10, 90, kButtonHeight}));
    panel->addView(button(Panel::kNameEasyRecord, "Easy Record", {106, 10, 110, kButtonHeight}));
    panel->addView(checkBox(Panel::kNameLock, "Lock", {222, 12, 70, kRowHeight}));
    panel->addView(button(Panel::kNameGotoEnd, "Go to End", {298, 10, 96, kButtonHeight}));
    panel->addView(button(Panel::kNameClose, "Close", {446, 10, 84, kButtonHeight}));

    // What records and when.
    panel->addView(valueText(Panel::kNameDateTime, {10, 44, 250, kRowHeight}));
    addLabelledField(*panel, "Recording Tracks", Panel::kNameRecordingTracks, Field::kShown, 70, 130, 60);
    UIViewElement* warning =
        panel->addView(switchOn(Panel::kNameRemainingTimeWarning, {10, 96, 520, kRowHeight}));
    warning->addView(group("noWarning", {0, 0, 520, kRowHeight}));
    warning->addView(label("Less than 5 minutes of recording time left!", {0, 0, 520, kRowHeight}));

    // Where the recordings go.
    // The folder is chosen in the folder selector, never typed: the field shows the folder in
    // force and "Choose..." (an edit of the same value) opens the selector.
    addLabelledField(*panel, "Record Folder", Panel::kNameRecordFolder, Field::kShown, 124, 130, 290);
    UIViewElement* choose =
        panel->addView(button("chooseRecordFolder", "Choose...", {442, 122, 88, kButtonHeight}));
    choose->setProperty("value", Panel::kNameRecordFolder);
    panel->addView(button(Panel::kNameResetRecordFolder, "Project Folder", {146, 150, 130, kButtonHeight}));

    // The production data and how it names the files.
    struct Row {
        const char8* title;
        const char8* value;
        int32 top;
    };
    static constexpr Row kFields[] = {{"Production", Panel::kNameProduction, 186},
                                      {"Artist", Panel::kNameArtist, 212},
                                      {"Engineer", Panel::kNameEngineer, 238},
                                      {"Director", Panel::kNameDirector, 264}};
    for (const Row& f : kFields) addLabelledField(*panel, f.title, f.value, Field::kTyped, f.top, 130, 384);
    panel->addView(
        checkBox(Panel::kNameProductionInFileName, "Production in File Name", {10, 298, 250, kRowHeight}));
    panel->addView(checkBox(Panel::kNameArtistInFileName, "Artist in File Name", {10, 322, 250, kRowHeight}));
    panel->addView(checkBox(Panel::kNameArtistInSubFolder, "Artist Subfolder", {270, 298, 250, kRowHeight}));
    return panel;
}

UIViewElement* makeAudioMixdown() {
    UIViewElement* dialog =
        frame(PMixdownUI::kTemplateName, "dialogframe", {0, 0, 360, 110}, UView::kAttachAll);
    dialog->addView(label("Range", {10, 10, 80, kRowHeight}));
    dialog->addView(checkBox("exportFull", "Whole Project", {96, 10, 130, kRowHeight}));
    dialog->addView(checkBox("exportCycle", "Cycle", {232, 10, 110, kRowHeight}));
    dialog->addView(label("Format", {10, 40, 80, kRowHeight}));
    dialog->addView(checkBox("exportWav", "WAV", {96, 40, 130, kRowHeight}));
    dialog->addView(checkBox("exportMP3", "MP3", {232, 40, 110, kRowHeight}));
    return dialog;
}

UIViewElement* makeArrangementSetup() {
    UIViewElement* dialog =
        frame(PArrangeSetupController::kTemplateName, "dialogframe", {0, 0, 540, 250}, UView::kAttachAll);
    struct Row {
        const char8* title;
        const char8* value;
        Field kind;
    };
    // Left column: the project's names and times; right column: the audio format. The formats
    // and rates are chosen from their values' choices.
    static constexpr Row kLeft[] = {{"Author", "authorname", Field::kTyped},
                                    {"Company", "companyname", Field::kTyped},
                                    {"Start", "start", Field::kTime},
                                    {"Length", "length", Field::kTime},
                                    {"Display Offset", "displayoffset", Field::kTime},
                                    {"Bar Offset", "baroffset", Field::kStepped},
                                    {"Frame Rate", "framerate", Field::kChosen},
                                    {"Display Format", "timeformat", Field::kChosen}};
    static constexpr Row kRight[] = {{"Sample Rate", "samplerate", Field::kChosen},
                                     {"Record Format", "samplesize", Field::kChosen},
                                     {"Record File Type", "recordfiletype", Field::kChosen},
                                     {"Pan Law", "panlaw", Field::kChosen},
                                     {"Max. Volume", "volumeMax", Field::kChosen}};
    int32 top = 8;
    for (const Row& f : kLeft) {
        addLabelledField(*dialog, f.title, f.value, f.kind, top, 100, 150);
        top += 26;
    }
    top = 8;
    for (const Row& f : kRight) {
        addLabelledField(*dialog, f.title, f.value, f.kind, top, 110, 120, 280);
        top += 26;
    }
    dialog->addView(checkBox("filmPullFactor", "Film Pull", {280, top, 200, kRowHeight}));
    UIViewElement* warning = dialog->addView(switchOn("sampleratewarning", {280, top + 26, 250, kRowHeight}));
    warning->addView(group("rateAccepted", {0, 0, 250, kRowHeight}));
    warning->addView(label("The audio hardware does not run at this rate.", {0, 0, 250, kRowHeight}));
    return dialog;
}

UIViewElement* makeKeyCommandList() {
    // The command list controller makes its list for the template's element itself, at this size.
    return group(GCommandEditController::kTemplateName, {0, 0, 560, 440}, UView::kAttachAll);
}

} // namespace liveskin
