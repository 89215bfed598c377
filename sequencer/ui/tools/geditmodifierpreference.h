// `GEditModifierPreference`: the "Tool Modifiers" preferences page of the edit-modifier pool.
// While its view is open the page edits a copy of the global pool, which reaches the pool only
// when the page is applied; closing the view drops the copy. The manager stores the page's
// attributes (the pool's stored form, see geditmodifiers.h) among the preferences under
// "Edit Modifiers", and the page keeps them in the settings file "Edit Modifiers" (root
// "EditModifiers") as well.
//
// Before any stored setting is applied, the first restore copies the global pool as the built-in
// defaults that `resetToDefault` brings back; the shut-down procedure "GEditModifierPreference"
// releases that copy.
//
// The page lives in the window-free library; the window side installs the maker of its view
// (`setViewMaker`). The page owns its copy; the view shows it with a reference of its own and is
// not owned. Main thread only.
#pragma once

#include "sequencer/ui/preferences/gpreference.h"

class GEditModifierPool;

class GEditModifierPreference : public GPreference {
public:
    CMOBJECT_CLASS(GEditModifierPreference, GPreference)

    // The sort key the page is filed with in the preference manager.
    static constexpr const char8* kPageName = "GEditModifierPreference";
    static constexpr const char8* kStorageKey = "Edit Modifiers";
    static constexpr const char16* kSettingsFileName = u"Edit Modifiers";
    static constexpr const char8* kSettingsRoot = "EditModifiers";
    static constexpr int32 kMinimumViewWidth = 350;

    // Makes the page's view in the frame, showing pool; installed by the window side.
    using ViewMaker = UView* (*)(const URect& frame, GEditModifierPool* pool);
    // Answers the maker installed before.
    static ViewMaker setViewMaker(ViewMaker maker);

    GEditModifierPreference();
    GEditModifierPreference(const GEditModifierPreference&) = delete;
    GEditModifierPreference& operator=(const GEditModifierPreference&) = delete;
    ~GEditModifierPreference() override;

    // A page without an open view.
    CmObject* clone() const override { return new GEditModifierPreference; }

    // The edit copy while the view is open, else the global pool.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // The edit copy takes the built-in defaults.
    void resetToDefault() override;
    // The global pool takes the edit copy's masks.
    void apply() override;
    // The frame is widened to kMinimumViewWidth; null without a view maker.
    UView* createView(const URect& frame) override;
    void closeView() override;
    // The settings file (saveSettings, loadSettings).
    void store() override { saveSettings(); }
    void restore() override { loadSettings(); }
    bool saveSettings();
    // False when the file is missing or does not read; the pool then keeps its masks.
    bool loadSettings();

    GEditModifierPool* getEditCopy() const { return editCopy; }
    UView* getView() const { return view; }

    // The built-in defaults, null before the first restore; not retained.
    static GEditModifierPool* getDefaultsSnapshot();
    // Forgets the defaults (the shut-down procedure; tests).
    static void releaseDefaultsSnapshot();

private:
    GEditModifierPool* editCopy = nullptr;
    UView* view = nullptr;
};
