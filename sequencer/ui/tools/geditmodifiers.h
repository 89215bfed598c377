// `GEditModifiers`: a named group of edit functions, each bound to the modifier keys (masks 1
// Shift, 2 Alt, 4 Ctrl, 8 Meta; 0 not bound) that select it while the mouse edits, such as
// "Disable Snapping" of "Size Objects" or "Reset to Default Value" of "Controls". Tools compare a
// function's mask with the keys held for equality. The functions are kept sorted by name.
//
// `GEditModifierPool`: the process-wide pool of those groups; the code that offers a group adds it
// at start-up and the code that edits looks its binding up. With the page switch on, the first
// group added to the global pool registers the "Tool Modifiers" preferences page.
//
// Stored form (attributes, also the "Edit Modifiers" settings file): one sub-set per group named
// like it, holding one text per function named like it: the mask's key names "Shift", "Ctrl",
// "Alt", "Meta" in this order joined by "+", or "none". Reading sets a bit for each name a text
// contains ("Option" is Alt, "Command" Ctrl, "Control" Meta); only functions the group has are
// read, and settings that bind one combination to two functions leave the group as it was.
//
// The pool holds one reference on each group it keeps until the process ends. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <string>
#include <utility>
#include <vector>

class String;

class GEditModifiers : public CmObject {
public:
    CMOBJECT_CLASS(GEditModifiers, CmObject)

    // What a mask of 0 is written as.
    static constexpr const char8* kNoModifiersText = "none";

    explicit GEditModifiers(const char8* name = nullptr);
    GEditModifiers(const GEditModifiers& other) = default;

    CmObject* clone() const override { return new GEditModifiers(*this); }

    const std::string& getName() const { return name; }
    // Binds the edit function to the mask, adding it when the group has none of that name; false
    // without a name.
    bool setModifier(const char8* function, int32 mask);
    // The mask bound to the edit function; 0 when the group has none of that name.
    int32 getModifier(const char8* function) const;
    int32 countModifiers() const { return static_cast<int32>(entries.size()); }
    // By index in name order: null, 0 or false outside the list.
    const char8* getModifierName(int32 index) const;
    int32 getModifierAt(int32 index) const;
    bool setModifierAt(int32 index, int32 mask);
    // Whether two functions have the same mask other than 0.
    bool hasDuplicates() const;

    // One text per function (see above).
    bool storeAttributes(FAttributes& attributes) override;
    // The functions of the group found in attributes take their masks; when that binds one
    // combination twice, every function keeps its previous mask. Always true.
    bool restoreAttributes(FAttributes& attributes) override;

    // The stored text of a mask: "Shift+Ctrl" for 5, "none" for 0.
    static String& maskToText(int32 mask, String& out);
    // The mask of a stored text; null reads as 0.
    static int32 maskFromText(const char8* text);

private:
    std::string name;
    std::vector<std::pair<std::string, int32>> entries; // sorted by name
};

class GEditModifierPool : public CmObject {
public:
    CMOBJECT_CLASS(GEditModifierPool, CmObject)

    // Told to the pool's dependents when it took stored masks.
    static constexpr int32 kMasksRestored = 1;

    GEditModifierPool() = default;
    GEditModifierPool(const GEditModifierPool& other);
    GEditModifierPool& operator=(const GEditModifierPool&) = delete;
    ~GEditModifierPool() override;

    // A copy of every group.
    CmObject* clone() const override { return new GEditModifierPool(*this); }

    // The process-wide pool, made on first use; null once the singletons are being released.
    static GEditModifierPool* instance();
    // Lets the first group added to the global pool register the preferences page (when a
    // preference manager exists); a manager made later, or already there while the pool holds
    // groups, gets the page as well.
    static void enablePreferencePage(bool on = true);
    static bool isPreferencePageEnabled();

    // Keeps the group with a reference of its own (the caller releases its own). A second group
    // of a name the pool has already is kept as well; lookups find the first. False for null.
    bool addModifiers(GEditModifiers* group);
    // The first group of that name (case-sensitive), or null; no reference added.
    GEditModifiers* getModifiers(const char8* name) const;
    // The first group of that name, made and added when missing; null for a null name.
    GEditModifiers* getOrAddModifiers(const char8* name);
    int32 countGroups() const { return static_cast<int32>(groups.size()); }
    GEditModifiers* getGroupAt(int32 index) const;

    // One sub-set per group, named like it.
    bool storeAttributes(FAttributes& attributes) override;
    // Every group takes the sub-set of its name; groups without one keep their masks. Tells
    // kMasksRestored. Always true.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    std::vector<GEditModifiers*> groups;
};
