// The edit-modifier groups the program registers, with their built-in masks, shared by the
// "Edit Modifiers" harness (editmodifiers_fuzz.cpp) and its seeds, which the page's own writer
// makes: the built-in bindings, bindings the user changed (keys of two and four modifiers,
// functions cleared), and a file where one combination is bound twice within a group.
#pragma once

#include "sequencer/ui/tools/geditmodifiers.h"

#include <string>

namespace editmodifierseeds {

struct Function {
    const char8* group;
    const char8* function;
    int32 mask;
};

inline constexpr Function kRegistered[] = {
    {"Drag & Drop", "Copy", 2},
    {"Drag & Drop", "Shared Copy", 3},
    {"Drag & Drop", "Constraint Direction", 4},
    {"Select Tool", "Split Event", 2},
    {"Select Tool", "Slip Event", 6},
    {"Select Tool", "Edit Velocity", 5},
    {"Range Tool", "Exclude Row", 4},
    {"Range Tool", "Select Full Vertical", 5},
    {"Size Objects", "Disable Snapping", 4},
    {"Size Objects", "Repeat Event", 2},
    {"Size Objects", "Common Position", 0},
    {"Size Objects", "Time Stretch", 0},
    {"Info Line", "All Events Same Value", 4},
    {"Color Tool", "Sample Event Color", 2},
    {"Color Tool", "Popup Event Colors", 4},
    {"Controls", "Reset to Default Value", 4},
};

// Gives the pool every registered group (those it lacks) and the built-in masks.
inline void registerAll(GEditModifierPool& pool) {
    for (const Function& entry : kRegistered)
        pool.getOrAddModifiers(entry.group)->setModifier(entry.function, entry.mask);
}

// Changes the pool's masks as a seed says: "changed" or "clash"; anything else keeps them.
inline void bindForSeed(GEditModifierPool& pool, const std::string& name) {
    if (name == "changed") {
        pool.getModifiers("Size Objects")->setModifier("Common Position", 15);
        pool.getModifiers("Size Objects")->setModifier("Disable Snapping", 0);
        pool.getModifiers("Drag & Drop")->setModifier("Copy", 9);
        pool.getModifiers("Select Tool")->setModifier("Slip Event", 12);
    } else if (name == "clash") {
        pool.getModifiers("Size Objects")->setModifier("Repeat Event", 4);
    }
}

inline constexpr const char* kSeedNames[] = {"registered", "changed", "clash"};

} // namespace editmodifierseeds
