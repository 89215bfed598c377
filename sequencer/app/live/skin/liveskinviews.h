// The live view classes the program's skin files name.
//
// `LiveTrackView` ("LiveTrackView"): the place of the open project's track view in the main
// window. It is bound to a boolean value ("hasActiveProject"); whenever that value changes it lets
// its track view go and, while the value is on, asks the editors (`IEditorHooks::createTrackView`)
// for the track view of the controller's child "project" over its whole frame. The main window is
// built before any project exists, so the track view must follow the project this way. With a
// second value (`setGrowValue`, the element's "growWhenOff" and "growBy") it grows downwards by
// that many pixels while the second value is off (the room the meter bridge below it frees).
//
// `LiveSettingsOpener` ("LiveSettingsOpener"): an invisible view of the main window that answers
// the command "Project" / "Settings", which the application passes through the main window's
// views: it makes the component "marrick-live-settings" with the window's controller as the
// creation context and opens the "RLSettingsDialog" template over it in a window of its own.
//
// `LiveFrameView` ("LiveFrame"): a container that paints one of the scheme's frame elements
// (the element's "frame" property, a frame style keyword such as "dialogframe" or "groupframe";
// "dialogframe" when it names none) on the scheme's dialog background ("workarea": the window
// background) under its subviews, so windows and panels have the system scheme's look.
//
// The track view and the opener keep their controller as a plain pointer: they live inside the window of that
// controller. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class FController;
class IController;

class LiveTrackView : public UControl {
public:
    CMOBJECT_CLASS(LiveTrackView, UControl)

    // controller: the one whose object "project" is the project editor (may be null).
    LiveTrackView(const URect& frame, UValue* value, IController* controller);
    LiveTrackView(const LiveTrackView& other);
    CmObject* clone() const override { return new LiveTrackView(*this); }

    void notify(CmObject* sender, int32 message) override;
    void setValue(UValue* newValue) override;

    ~LiveTrackView() override;

    // Lets the track view go and makes the current one (none while the value is off).
    void rebuild();
    // The value whose off state lets the view grow by pixels (null: never); takes a reference.
    void setGrowValue(UValue* value, int32 pixels);
    bool isGrown() const { return grown; }
    // The project editor the shown track view belongs to; null when none is shown.
    FController* getShownEditor() const { return shownEditor; }

private:
    void followGrowValue();

    IController* controller;
    FController* shownEditor = nullptr;
    UValue* growValue = nullptr;
    int32 growBy = 0;
    bool grown = false;
};

class LiveFrameView : public UView {
public:
    CMOBJECT_CLASS(LiveFrameView, UView)

    // elementType: a `UScheme::ElementType`.
    LiveFrameView(const URect& frame, const char16* name, int32 elementType);
    LiveFrameView(const LiveFrameView& other) = default;
    CmObject* clone() const override { return new LiveFrameView(*this); }

    bool drawSubViews(const URect& update) override;
    int32 getElementType() const { return elementType; }

private:
    int32 elementType;
};

class LiveSettingsOpener : public UView {
public:
    CMOBJECT_CLASS(LiveSettingsOpener, UView)

    LiveSettingsOpener(const URect& frame, IController* controller);
    LiveSettingsOpener(const LiveSettingsOpener& other) = default;
    CmObject* clone() const override { return new LiveSettingsOpener(*this); }

    // "CanInterpret" and "Interpret" of "Project" / "Settings" (the "Action" object): 1; an
    // "Interpret" opens the dialog. 0 for anything else.
    int32 handleMessage(FMessage* message) override;

    // The settings dialog's view built over a new settings controller; null when the component
    // or the template is missing. One reference for the caller.
    UView* createDialogView();
    // The settings window: opened on first use, brought to the front while it is open.
    void openDialog();

    // Replaces how the dialog's view is shown (tests: no window). Null restores the window.
    using Presenter = void (*)(UView* view);
    static void setPresenter(Presenter presenter);

private:
    IController* controller;
};
