// The help controls: `UHelpButton`, a push button, and `UHelpSwitch`, a switch (a toggling text
// button here), that each carry a help locator. Pressing the button (its value turning non-zero)
// shows the help of its locator, or, when that is empty, of its window's help key; turning the
// switch on shows the help of its locator. Both show help only once `UOnlineHelp` exists. When
// attached to a window, a button with a locator, and a switch always, give the window their
// locator as its help key. A missing title is the translated "Help". The skin makes them as the
// view classes kSkinClass, with the properties "title" and "help" (the locator). Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/utextbutton.h"

class UHelpButton : public UTextButton {
public:
    CMOBJECT_CLASS(UHelpButton, UTextButton)

    static constexpr const char8* kSkinClass = "HelpButton";
    // Registers both help controls with the skin's view classes (the start-up does).
    static bool registerSkinClasses();

    UHelpButton(const URect& size = URect(), const char16* title = nullptr, const char8* locator = nullptr);
    UHelpButton(const UHelpButton& other) = default;
    CmObject* clone() const override { return new UHelpButton(*this); }

    void setHelpLocator(const char8* text);
    const String& getHelpLocator() const { return locator; }

    void notify(CmObject* sender, int32 message) override;
    void attached(UView* parent) override;

private:
    String locator;
};

class UHelpSwitch : public UTextButton {
public:
    CMOBJECT_CLASS(UHelpSwitch, UTextButton)

    static constexpr const char8* kSkinClass = "HelpSwitch";

    // value: see `UControl` (null makes one of its own).
    UHelpSwitch(const URect& size = URect(), const char16* title = nullptr, const char8* locator = nullptr,
                UValue* value = nullptr);
    UHelpSwitch(const UHelpSwitch& other) = default;
    CmObject* clone() const override { return new UHelpSwitch(*this); }

    void setHelpLocator(const char8* text);
    const String& getHelpLocator() const { return locator; }

    void notify(CmObject* sender, int32 message) override;
    void attached(UView* parent) override;

private:
    String locator;
};
