// `UCustomViewSettings`: the model behind one customisable view (`UCustomView`): what the view
// offers to show, as a skin's "customsettings" resource describes it (a name, a title, style bits
// and its items, `UCustomSettingsItem`), kept in two lists: the ordinary items, shown in a row or a
// column in list order, and the variants, whole alternative layouts of which one may replace the
// items. It builds the item views, offers the "Customize View" menu and carries out its commands,
// stores the user's setup (order, visibility, sizes, current variant) in the defaults pool under
// its name and restores it, and tells the view's controller what is shown ("Reset State").
//
// A stored setup is outside data: names it does not know are skipped, orders outside the item
// list, repeated orders and moved fixed items keep the current order, sizes are clamped into
// 0..kMaxItemSize, a variant index outside the variant list is not taken.
//
// Presets: the pool list of the settings' name (kind 0) keeps setups as attribute sets; the menu
// lists its first kMaxPresets presets and applies the one chosen, and the setup dialog stores,
// removes and renames them. A preset that is no attribute set is not applied.
//
// `UCustomSettingsItem`: one item or variant: name (the skin template building its view, also its
// key in a stored setup), alternative template, title, condition, controller, family, group,
// remembered size and style.
//
// Reference counted. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/controllers/fdelegatingcontroller.h"

#include <vector>

class FAttributes;
class FPresetList;
class FMessage;
class UMenu;
class URowColumnLayout;
class UView;
class UKeyCode;
class UPoint;

class UCustomSettingsItem : public CmObject {
public:
    CMOBJECT_CLASS(UCustomSettingsItem, CmObject)

    // The style bits (the skin's words, `UICustomItemElement::Style`).
    enum Style : int32 { kFixed = 0x1, kHidden = 0x2, kVariant = 0x8, kSizable = 0x10 };

    UCustomSettingsItem(const String& name = String(), const String& title = String(),
                        const String& condition = String(), int32 style = 0);
    // Every field.
    UCustomSettingsItem(const UCustomSettingsItem& other) = default;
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

    bool isFixed() const { return (style & kFixed) != 0; }
    bool isHidden() const { return (style & kHidden) != 0; }
    void setHidden(bool state) { style = state ? (style | kHidden) : (style & ~kHidden); }
    bool isSizable() const { return (style & kSizable) != 0; }
    // The remembered width (row) or height (column) of a sizable item; 0 until known.
    int32 getSize() const { return size; }
    void setSize(int32 value) { size = value; }

private:
    String name;
    String title;
    String condition;
    int32 style = 0;
    String controller;
    String family;
    int32 group = 0;
    String alternative;
    int32 size = 0;
};

class UCustomViewSettings : public CmObject {
public:
    CMOBJECT_CLASS(UCustomViewSettings, CmObject)

    // The style bits (the skin's words, `UICustomSettingsElement::Style`).
    enum Style : int32 { kSizeWindow = 0x4, kExtended = 0x8, kNoMenu = 0x10, kVertical = 0x20 };

    // Menu tags.
    static constexpr int32 kShowAllTag = 1001;
    static constexpr int32 kFirstVariantTag = 1002;
    static constexpr int32 kDefaultTag = 2001;
    static constexpr int32 kFirstPresetTag = 2002;
    static constexpr int32 kMaxPresets = 21;
    static constexpr int32 kSetupTag = 2023;
    // The customise menu's own tag, whatever the language.
    static constexpr int32 kMenuTag = 0x400;
    // A restored size never goes beyond this.
    static constexpr int32 kMaxItemSize = 1 << 15;

    // Names.
    static constexpr const char8* kSetupTemplate = "CustomViewSetup";
    static constexpr const char8* kSetupObject = "Setup";
    static constexpr const char8* kVariantKey = "Variant";
    static constexpr const char8* kHiddenKey = "Hidden";
    static constexpr const char8* kDynamicSizeKey = "DynamicSize";
    static constexpr const char8* kOrderKey = "Order";
    static constexpr const char8* kShowFamilyMessage = "ShowFamliyItems";
    static constexpr const char8* kFamilyNameKey = "FamilyName";
    static constexpr const char8* kShowKey = "Show";
    static constexpr const char8* kItemNamesKey = "Current Custom Item Names";
    // The class the family broadcast looks for.
    static constexpr const char8* kCustomViewClass = "UCustomView";

    UCustomViewSettings(const String& name = String(), const String& title = String());
    UCustomViewSettings& operator=(const UCustomViewSettings&) = delete;
    ~UCustomViewSettings() override;
    // Copies of the entries; texts, style, current variant, view and layout; a reference of its
    // own on the delegate controller.
    CmObject* clone() const override { return new UCustomViewSettings(*this); }
    // "MenuSelect" (the chosen entry under "MenuItem") and the family message; 1 when handled.
    int32 handleMessage(FMessage* message) override;
    // Also answers the controller adapter for IController.
    tresult queryInterface(const TUID& iid, void** obj) override;

    const String& getName() const { return name; }
    const String& getTitle() const { return title; }
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    bool isVertical() const { return (style & kVertical) != 0; }
    bool isExtended() const { return (style & kExtended) != 0; }
    bool hasNoMenu() const { return (style & kNoMenu) != 0; }

    // Each takes the caller's reference; null adds nothing.
    void addItem(UCustomSettingsItem* item);
    void addVariantItem(UCustomSettingsItem* item);
    // Every entry is in: `initialized`.
    void setComplete();
    bool isComplete() const { return complete; }

    int32 countItems() const { return static_cast<int32>(items.size()); }
    // Null outside the list.
    UCustomSettingsItem* getItem(int32 index) const;
    int32 indexOfItem(const UCustomSettingsItem* item) const;
    int32 countVariantItems() const { return static_cast<int32>(variantItems.size()); }
    UCustomSettingsItem* getVariantItem(int32 index) const;
    // -1: the items are shown.
    int32 getCurrentVariant() const { return currentVariant; }
    void setCurrentVariant(int32 index) { currentVariant = index; }

    // The view showing these settings and its layout record; the controller becomes the
    // delegate of the adapter (a reference on it).
    void attachView(UView* view, IController* controller, URowColumnLayout* layout);
    // Clears the view and layout pointers (the view goes).
    void detachView();
    UView* getView() const { return view; }
    // The controller every item view binds to: forwards to the delegate.
    IController* getController() { return &adapter; }
    IController* getDelegate() const { return adapter.getTarget(); }

    // Overridable steps.
    virtual bool initialized() { return true; }
    // The item's condition is empty or holds for the skin with the adapter.
    virtual bool isItemAvailable(const UCustomSettingsItem& item);
    virtual void loadSetup();
    virtual void saveSetup();
    virtual void buildItemViews();
    // show false: the last visible item stays shown.
    virtual void setItemVisible(UCustomSettingsItem* item, bool show, bool broadcast);
    virtual bool getItemShortcut(const UCustomSettingsItem& item, UKeyCode& key);
    // The caller gets the reference; null when the templates give no view.
    virtual UView* createItemView(const UCustomSettingsItem& item, IController* controller);
    virtual void variantShown() {}
    virtual void sendResetState();

    // The preset contents: a new attribute set filled by storeItems (the caller's reference);
    // and applying one: restoreItems, updateLayout, change message 1. False for no attributes.
    FAttributes* createAttributes();
    bool applyAttributes(FAttributes* attributes);
    // One sub-attribute set per item under its name ("Hidden", "DynamicSize", "Order").
    bool storeItems(FAttributes& attributes);
    bool restoreItems(FAttributes& attributes);

    // The pool list of the settings' name, null for settings without a name.
    FPresetList* presetList() const;
    // Applies the preset at that index of the list; false when there is none or it is no
    // attribute set.
    bool applyPreset(int32 index);

    // Rebuilds the view's content; nothing without a view.
    void updateLayout();
    // The "Customize View" menu (the caller's reference).
    UMenu* buildMenu();
    // Shows the menu at a screen point; only with a view and a delegate controller.
    void popupMenu(const UPoint& where);

    // Moves the given items (not the anchor) right before or after the anchor.
    void moveItemsBefore(UCustomSettingsItem* anchor, const std::vector<UCustomSettingsItem*>& list);
    void moveItemsAfter(UCustomSettingsItem* anchor, const std::vector<UCustomSettingsItem*>& list);

    // The client width (column: height) of the item's view in the view, -1 when there is none.
    int32 getItemSize(const UCustomSettingsItem& item) const;

protected:
    UCustomViewSettings(const UCustomViewSettings& other);

private:
    // The adapter is embedded: its count is the settings'.
    class Adapter : public FDelegatingController {
    public:
        explicit Adapter(UCustomViewSettings& owner) : owner(owner) {}
        uint32 addRef() override { return owner.addRef(); }
        uint32 release() override { return owner.release(); }

    private:
        UCustomViewSettings& owner;
    };

    void onMenuTag(int32 tag);
    void applyDefault();
    void moveItems(UCustomSettingsItem* anchor, const std::vector<UCustomSettingsItem*>& list, bool after);

    Adapter adapter{*this};
    String name;
    String title;
    int32 style = 0;
    bool complete = false;
    int32 currentVariant = -1;
    std::vector<UCustomSettingsItem*> items;
    std::vector<UCustomSettingsItem*> variantItems;
    UView* view = nullptr;
    URowColumnLayout* layout = nullptr;
};
