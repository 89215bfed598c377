// `UCustomViewSettings`: what a custom view offers to show, as a skin's "customsettings"
// resource describes it: a name, a title, style bits and its items (`UCustomSettingsItem`), kept
// in two lists: the ordinary items and the variant items (style "variant", bit 3, value 8). The skin
// description builds one per request, adds the items in the resource's order and then marks the
// settings complete.
//
// `UCustomSettingsItem`: one item: name, title, condition (the skin condition under which it is
// offered), style, and the controller, family, group number and alternative text it names.
//
// Reference counted. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class UCustomSettingsItem : public CmObject {
public:
    CMOBJECT_CLASS(UCustomSettingsItem, CmObject)

    UCustomSettingsItem(const String& name = String(), const String& title = String(),
                        const String& condition = String(), int32 style = 0);
    CmObject* clone() const override { return new UCustomSettingsItem(*this); }

    const String& getName() const { return name; }
    const String& getTitle() const { return title; }
    const String& getCondition() const { return condition; }
    int32 getStyle() const { return style; }
    const String& getController() const { return controller; }
    void setController(const String& text) { controller = text; }
    const String& getFamily() const { return family; }
    void setFamily(const String& text) { family = text; }
    int32 getGroup() const { return group; }
    void setGroup(int32 value) { group = value; }
    const String& getAlternative() const { return alternative; }
    void setAlternative(const String& text) { alternative = text; }

private:
    String name;
    String title;
    String condition;
    int32 style = 0;
    String controller;
    String family;
    int32 group = 0;
    String alternative;
};

class UCustomViewSettings : public CmObject {
public:
    CMOBJECT_CLASS(UCustomViewSettings, CmObject)

    // The style bit of the variant items.
    static constexpr int32 kVariantStyle = 8;

    UCustomViewSettings(const String& name = String(), const String& title = String());
    UCustomViewSettings(const UCustomViewSettings&) = delete;
    UCustomViewSettings& operator=(const UCustomViewSettings&) = delete;
    ~UCustomViewSettings() override;
    // Settings are built anew from the skin, not copied.
    CmObject* clone() const override { return nullptr; }

    const String& getName() const { return name; }
    const String& getTitle() const { return title; }
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }

    // Each takes the caller's reference; null adds nothing.
    void addItem(UCustomSettingsItem* item);
    void addVariantItem(UCustomSettingsItem* item);
    // Every item is in.
    void setComplete() { complete = true; }
    bool isComplete() const { return complete; }

    int32 countItems() const { return static_cast<int32>(items.size()); }
    // Null outside the list.
    UCustomSettingsItem* getItem(int32 index) const;
    int32 countVariantItems() const { return static_cast<int32>(variantItems.size()); }
    UCustomSettingsItem* getVariantItem(int32 index) const;

private:
    String name;
    String title;
    int32 style = 0;
    bool complete = false;
    std::vector<UCustomSettingsItem*> items;
    std::vector<UCustomSettingsItem*> variantItems;
};
