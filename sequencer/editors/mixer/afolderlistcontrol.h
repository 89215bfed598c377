// `AFolderListControl`: the small control of a channel strip that shows, as a menu, what the slots
// of a rack hold: "i<n>: <plug-in>" for each insert slot with a plug-in (" (Bypassed)" or
// " (Disable)" after it; a separator before the first post-fader one) and "s<n>: <bus>" for each
// send routed to a bus (" (Disable)", " (PreFader)"); "No Effects" when nothing is listed.
// Choosing an entry opens that slot's editor; with exactly Control held it toggles an insert's
// "bypass" or a send's "on" instead. The control is bound to a rack's value (normally
// "infoList", through a proxy or not); bound to any other value it is a plain control. Skin
// templates make it through the control class kControlClass, registered at start-up by the
// procedure "ASlotFolder".
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class ASlotFolder;
class UMenu;

class AFolderListControl : public UControl {
public:
    CMOBJECT_CLASS(AFolderListControl, UControl)

    static constexpr const char8* kControlClass = "PluxSlotFolderInfo";
    static constexpr const char8* kRegistrationProcedure = "ASlotFolder";
    static constexpr const char16* kNoEffects = u"No Effects";
    static constexpr const char16* kBypassedNote = u"Bypassed";
    static constexpr const char16* kDisabledNote = u"Disable";
    static constexpr const char16* kPreFaderNote = u"PreFader";

    AFolderListControl(const URect& size, UValue* value);
    CmObject* clone() const override { return new AFolderListControl(*this); }

    // The rack the bound value belongs to, or null.
    ASlotFolder* getRack() const;
    // The slot list as menu entries (see above).
    void fillMenu(UMenu& menu);
    // The entry with tag slotIndex was chosen with these modifier keys.
    void selectSlot(int32 slotIndex, int32 modifiers);
    // "ContextMenu" with a "Menu" fills it; "MenuSelect" acts on the chosen slot; the rest goes to
    // the control.
    int32 handleMessage(FMessage* message) override;
};
