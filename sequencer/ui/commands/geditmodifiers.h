// `GEditModifiers`: a named group of edit functions, each bound to the modifier keys (masks 1
// Shift, 2 Alt, 4 Ctrl) that select it while the mouse edits, such as "Reset to Default Value" of
// the group "Controls". `GEditModifierPool`: the process-wide pool of those groups, where the
// code that offers a group adds it at start-up and the code that edits looks its binding up.
//
// The pool holds one reference on each group it keeps until the process ends. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <string>
#include <utility>
#include <vector>

class GEditModifiers : public CmObject {
public:
    FOBJECT_TYPE(GEditModifiers, CmObject)

    explicit GEditModifiers(const char8* name);

    const std::string& getName() const { return name; }
    // Binds the edit function to the mask, adding it when the group has none of that name.
    void setModifier(const char8* function, int32 mask);
    // The mask bound to the edit function; 0 when the group has none of that name.
    int32 getModifier(const char8* function) const;
    int32 countModifiers() const { return static_cast<int32>(entries.size()); }

private:
    std::string name;
    std::vector<std::pair<std::string, int32>> entries;
};

class GEditModifierPool : public CmObject {
public:
    FOBJECT_TYPE(GEditModifierPool, CmObject)

    // The process-wide pool, made on first use; null once the singletons are being released.
    static GEditModifierPool* instance();

    // Keeps the group with a reference of its own; a group of a name the pool has already is
    // not added (false).
    bool addModifiers(GEditModifiers* group);
    // The group of that name, or null; no reference added.
    GEditModifiers* getModifiers(const char8* name) const;

    GEditModifierPool() = default;
    ~GEditModifierPool() override;

private:
    std::vector<GEditModifiers*> groups;
};
