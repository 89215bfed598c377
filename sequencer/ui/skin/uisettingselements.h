// Elements that configure views without being views: "customsettings" with its "customitem"
// entries (the items of a customisable bar or panel), "columns" with its "column" entries (the
// column headers of a list), "windowcomposer" (a window composer's storage) and "valuedefine" (a
// value with its type, range and default). Each reads "name" and "data" like every element, then
// its own attributes; titles follow the view title rule ("title" translated, else "titleNT" as it
// stands).
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/skin/uielement.h"

class String;
class UIAttributeList;

// "customsettings" (kind 32).
class UICustomSettingsElement
    : public UIKindElement<UICustomSettingsElement, UIElement::kCustomSettings, UIElement> {
public:
    // "style" flags.
    enum Style : int32 {
        kGrouping = 0x1,
        kReorder = 0x2,
        kSizeWindow = 0x4,
        kExtended = 0x8,
        kNoMenu = 0x10,
        kVertical = 0x20
    };

    UICustomSettingsElement();
    ~UICustomSettingsElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    const String& getTitle() const { return *title; }
    int32 getStyle() const { return style; }
    const String& getCategory() const { return *category; }

private:
    String* title;
    int32 style = 0;
    String* category;
};

// "customitem" (kind 33).
class UICustomItemElement : public UIKindElement<UICustomItemElement, UIElement::kCustomItem, UIElement> {
public:
    // "style" flags.
    enum Style : int32 { kFixed = 0x1, kHidden = 0x2, kVariant = 0x8, kSizable = 0x10, kFloating = 0x20 };

    UICustomItemElement();
    ~UICustomItemElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    const String& getTitle() const { return *title; }
    int32 getStyle() const { return style; }
    const String& getGroup() const { return *group; }
    const String& getCondition() const { return *condition; }
    const String& getCommand() const { return *command; }
    const String& getAlternative() const { return *alternative; }
    const String& getController() const { return *controller; }
    const String& getFamily() const { return *family; }
    // The "shortcut" key stroke ("Ctrl+Shift+A"); no key when absent or unreadable.
    const UKeyCode& getShortcut() const { return shortcut; }

private:
    String* title;
    int32 style = 0;
    String* group;
    String* condition;
    String* command;
    String* alternative;
    String* controller;
    String* family;
    UKeyCode shortcut;
};

// "columns" (kind 91).
class UIColumnsElement : public UIKindElement<UIColumnsElement, UIElement::kColumns, UIElement> {
public:
    // "style" flags, and the column operations a column's "disable" names.
    enum Style : int32 { kMove = 0x1, kSize = 0x2, kTranslate = 0x4, kSort = 0x8, kHideable = 0x10 };

    UIColumnsElement();
    ~UIColumnsElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }
    const String& getAutosave() const { return *autosave; }

private:
    int32 style = 0;
    String* autosave;
};

// "column" (kind 92): a cell kind (the low byte of the style) ORed with column flags; a bitmap
// column names the bitmap its cells show in its data ("bitmap").
class UIColumnElement : public UIKindElement<UIColumnElement, UIElement::kColumn, UIElement> {
public:
    // The cell kind of "style" (an enumeration) and the column flags above it.
    enum Style : int32 {
        kTextCell = 0x1,
        kCounterCell = 0x2,
        kCheckBoxCell = 0x4,
        kCheckMarkCell = 0x8,
        kBitmapCell = 0x10,
        kEditable = 0x10000,
        kDoubleClick = 0x20000
    };

    UIColumnElement();
    ~UIColumnElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    const String& getTitle() const { return *title; }
    // "just", 1 (left) by default.
    int32 getJustification() const { return justification; }
    int32 getWidth() const { return width; }
    int32 getMinWidth() const { return minWidth; }
    // The translated "tip".
    const String& getTip() const { return *tip; }
    int32 getStyle() const { return style; }
    // The column operations ("columns" style flags) not allowed for this column.
    int32 getDisabled() const { return disabled; }

private:
    String* title;
    int32 justification = 1;
    int32 width = 0;
    int32 minWidth = 0;
    String* tip;
    int32 style = 0;
    int32 disabled = 0;
};

// "windowcomposer" (kind 103).
class UIWindowComposerElement
    : public UIKindElement<UIWindowComposerElement, UIElement::kWindowComposer, UIElement> {
public:
    UIWindowComposerElement();
    ~UIWindowComposerElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    const String& getStorageId() const { return *storageId; }
    const String& getControllerId() const { return *controllerId; }

private:
    String* storageId;
    String* controllerId;
};

// "valuedefine" (kind 108). "min", "max", "setting" and "default" are decimal or, after "#",
// hexadecimal (low 8 bits).
class UIValueDefineElement : public UIKindElement<UIValueDefineElement, UIElement::kValueDefine, UIElement> {
public:
    // "type" and "scope" (enumerations); reading gives 0 when the attribute names none.
    enum ValueType : int32 { kBoolValue = 101, kIntValue = 102, kScrollValue = 103 };
    enum Scope : int32 { kLocalScope = 201, kGlobalScope = 202 };

    UIValueDefineElement();
    ~UIValueDefineElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    // "type".
    int32 getType() const { return type; }
    void setType(int32 value) { type = value; }
    // "scope".
    int32 getScope() const { return scope; }
    void setScope(int32 value) { scope = value; }
    int32 getMinimum() const { return minimum; }
    int32 getMaximum() const { return maximum; }
    int32 getSetting() const { return setting; }
    int32 getDefaultValue() const { return defaultValue; }
    const String& getLookup() const { return *lookup; }

private:
    // Before any reading; reading always assigns both.
    int32 type = 100;
    int32 scope = 200;
    int32 minimum = 0;
    int32 maximum = 0;
    int32 setting = 0;
    int32 defaultValue = 0;
    String* lookup;
};
