// The undoable commands of the marker model that are not edits of marker positions or IDs: the
// change of a marker's attribute value and the activation of a marker track.
//
// `MActivateFromHiddenCommand` makes a newly inserted marker track the project's current marker
// track while the current one is hidden (held by the root without standing in the track list).
// The marker track runs it once while an action inserts a track and adds it to that action, so
// it is undone and redone with the insertion. When the hidden track holds markers it is appended
// to the track list, so that they stay in view; undo takes it out again and makes it current.
//
// References: the command holds one counted reference on the previous track from construction to
// destruction. The insertion step that appends the previous track gets a reference of its own,
// which it hands to the track list when the insertion happens and releases itself while the track
// is outside the list. So every reference is released exactly once, whatever state the command
// ends in.
//
// Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/commands/mcommand.h"

struct FTaggedValue;
class FMessage;
class MInsertTrackCommand;
class MMarkerEvent;
class PMarkerAttributeSettings;
class MRoot;
class MTrackEvent;

class MActivateFromHiddenCommand : public MCommand {
public:
    CMOBJECT_CLASS(MActivateFromHiddenCommand, MCommand)

    // An empty command; it refuses to execute.
    MActivateFromHiddenCommand() = default;
    // Takes a reference on previousTrack (which may be null: the command then refuses to execute).
    // The root and the new track are not counted: the action that inserts the new track holds it.
    MActivateFromHiddenCommand(MRoot* root, MTrackEvent* previousTrack, MTrackEvent* newTrack);
    // Copies every field; the copy holds references of its own (on the previous track and on a
    // copy of the insertion step).
    MActivateFromHiddenCommand(const MActivateFromHiddenCommand& other);
    MActivateFromHiddenCommand& operator=(const MActivateFromHiddenCommand&) = delete;
    ~MActivateFromHiddenCommand() override;

    CmObject* clone() const override { return new MActivateFromHiddenCommand(*this); }

    // Without root, previous or new track false. When the previous track holds markers and the
    // root has a track list, appends the previous track to the list (the insertion step); then
    // makes the new track current. True.
    bool doIt() override;
    // Without root, previous or new track false. Takes back and drops the insertion step, then
    // makes the previous track current again. True.
    bool undoIt() override;
    // Does it again, with a fresh insertion step.
    bool redoIt() override { return doIt(); }
    // The previous track.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MRoot* getRoot() const { return root; }
    MTrackEvent* getPreviousTrack() const { return previousTrack; }
    MTrackEvent* getNewTrack() const { return newTrack; }
    MInsertTrackCommand* getInsertStep() const { return insertStep; }

private:
    void dropInsertStep();

    MRoot* root = nullptr;
    MTrackEvent* previousTrack = nullptr;
    MTrackEvent* newTrack = nullptr;
    MInsertTrackCommand* insertStep = nullptr;
};

// The track-activation step of a marker track's constraint check ("TestConstraints", whose
// "Action" is the action just performed): at the first of the action's track insertions that
// inserted track, when the project's current marker track exists, stands in no track list (it is
// hidden) and is another track, an `MActivateFromHiddenCommand` for the two runs once and joins
// the action, so that it is undone and redone with the insertion.
void activateInsertedMarkerTrack(MTrackEvent* track, FMessage* message);

// `MChangeAttributeCommand`: the change of one marker's value of one attribute, as the marker
// tables make it when the user edits a value cell or toggles a yes/no cell. It keeps the
// attribute's name and type as the project's attribute settings give them, and the new value in
// the form of that type: a text attribute as text (integers in decimal, floating values in their
// text form), a number attribute as a floating value (0 for a value that is not floating), a
// yes/no attribute as a switch (on for an integer other than 0).
//
// Doing it keeps the marker's previous value (its stored text, or that it had none), then writes
// the new value in the type's text form under the attribute's ID, or removes the value when the
// new one is empty. Undo puts the previous state back exactly; redo does it again. An attribute
// whose type the settings do not know takes no value: doing it fails and changes nothing.
//
// Holds counted references on the marker and the settings.
class MChangeAttributeCommand : public MCommand {
public:
    CMOBJECT_CLASS(MChangeAttributeCommand, MCommand)

    // The undo title under which the marker tables perform the change (several at once, in one
    // macro, when a yes/no value is toggled for all selected markers).
    static constexpr const char16* kTitle = u"Edit Marker Attribute";

    // An empty command: no marker, no settings, type -1; it refuses to execute.
    MChangeAttributeCommand() = default;
    // The value of the attribute idString on marker becomes value (empty: none). Name and type
    // come from settings (which may be null: no name, type -1).
    MChangeAttributeCommand(MMarkerEvent* marker, const char8* idString, const FTaggedValue& value,
                            PMarkerAttributeSettings* settings);
    // Copies every field; the copy holds references of its own.
    MChangeAttributeCommand(const MChangeAttributeCommand& other);
    MChangeAttributeCommand& operator=(const MChangeAttributeCommand&) = delete;
    ~MChangeAttributeCommand() override;

    CmObject* clone() const override { return new MChangeAttributeCommand(*this); }

    bool doIt() override;
    bool undoIt() override;
    // The marker.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MMarkerEvent* getMarker() const { return marker; }
    const String& getIDString() const { return idString; }
    const String& getName() const { return name; }
    int32 getType() const { return type; }
    bool isNewValueEmpty() const { return newValueEmpty; }
    // The marker had no value for the attribute when the command was made.
    bool hadNoValue() const { return noValueAtStart; }
    const String& getText() const { return text; }
    double getNumber() const { return number; }
    bool getYesNo() const { return yesNo; }

private:
    // The new value in the text form the marker stores; false for a type without one.
    bool newValueText(String& out) const;
    // Writes value under the ID (present), or removes the value; false when the marker's node
    // gives no write access or the value is not taken.
    bool writeValue(bool present, const String& value);

    MMarkerEvent* marker = nullptr;
    String idString;
    String name;
    int32 type = -1;
    bool newValueEmpty = true;
    bool noValueAtStart = true;
    String text;
    double number = 0.0;
    bool yesNo = false;
    PMarkerAttributeSettings* settings = nullptr;
    // What the last do found on the marker, for undo.
    bool previousAbsent = true;
    String previousText;
};
