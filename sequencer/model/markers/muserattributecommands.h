// The undoable edits of a project's user marker attributes: adding, removing, renaming and
// retyping one (`PMarkerAttributeSettings`, pmarkerattributesettings.h). Each finds its attribute
// again by (name, type), so it survives the renumbering of a removal and a re-creation.
//
// Titles under which the editing window performs them: "Add Marker Attribute", "Remove Marker
// Attribute" ("Remove Marker Attributes" for several in one macro), "Change Marker Attribute
// Name", "Change Marker Attribute Type".
//
// The commands hold their settings by reference, and a removal each marker whose value it took,
// so an entry of the undo history keeps them alive. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/edit/commands/mcommand.h"

#include <vector>

class IEventObject;
class MMarkerEvent;
class PMarkerAttributeSettings;

// The marker's event interface, the one that files "User:" names among the marker's values, with
// a reference for the caller; null for null.
IEventObject* queryMarkerAttributes(MMarkerEvent* marker);

namespace UserAttributeCommandTitles {
inline constexpr const char8* kAdd = "Add Marker Attribute";
inline constexpr const char8* kRemove = "Remove Marker Attribute";
inline constexpr const char8* kRemoveSeveral = "Remove Marker Attributes";
inline constexpr const char8* kRename = "Change Marker Attribute Name";
inline constexpr const char8* kRetype = "Change Marker Attribute Type";
} // namespace UserAttributeCommandTitles

// The base of the four: the settings they work on (a counted reference).
class MUserAttributeCommand : public MCommand {
public:
    MUserAttributeCommand() = default;
    explicit MUserAttributeCommand(PMarkerAttributeSettings* settings);
    MUserAttributeCommand(const MUserAttributeCommand& other);
    ~MUserAttributeCommand() override;

    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    PMarkerAttributeSettings* getSettings() const { return settings; }

protected:
    PMarkerAttributeSettings* settings = nullptr;
};

class MAddUserAttributeCommand : public MUserAttributeCommand {
public:
    CMOBJECT_CLASS(MAddUserAttributeCommand, MCommand)

    MAddUserAttributeCommand() = default;
    MAddUserAttributeCommand(const char16* name, int32 type, PMarkerAttributeSettings* settings);
    MAddUserAttributeCommand(const MAddUserAttributeCommand& other) = default;

    CmObject* clone() const override { return new MAddUserAttributeCommand(*this); }
    bool doIt() override;
    bool undoIt() override;

private:
    String name;
    int32 type = -1;
};

class MRemoveUserAttributeCommand : public MUserAttributeCommand {
public:
    CMOBJECT_CLASS(MRemoveUserAttributeCommand, MCommand)

    // One value the removal took from a marker; the entry holds a reference on the marker.
    struct SavedValue {
        MMarkerEvent* marker = nullptr;
        FTaggedValue value;
    };

    MRemoveUserAttributeCommand() = default;
    // Name and type are those of the attribute with the id (type -1 when unknown).
    MRemoveUserAttributeCommand(const char8* idString, PMarkerAttributeSettings* settings);
    MRemoveUserAttributeCommand(const MRemoveUserAttributeCommand& other);
    ~MRemoveUserAttributeCommand() override;

    CmObject* clone() const override { return new MRemoveUserAttributeCommand(*this); }
    bool doIt() override;
    bool undoIt() override;
    // Every marker of the saved values and, once each, the node that holds it.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    // Keeps a copy of the value and a reference on the marker.
    virtual void recordRemovedValue(MMarkerEvent* marker, const FTaggedValue& value);
    int32 countSavedValues() const { return static_cast<int32>(saved.size()); }
    const SavedValue& getSavedValue(int32 index) const { return saved[static_cast<size_t>(index)]; }

private:
    void clearSavedValues();

    String name;
    int32 type = -1;
    std::vector<SavedValue> saved;
};

class MChangeUserAttributeNameCommand : public MUserAttributeCommand {
public:
    CMOBJECT_CLASS(MChangeUserAttributeNameCommand, MCommand)

    MChangeUserAttributeNameCommand() = default;
    MChangeUserAttributeNameCommand(const char8* idString, const char16* newName,
                                    PMarkerAttributeSettings* settings);
    MChangeUserAttributeNameCommand(const MChangeUserAttributeNameCommand& other) = default;

    CmObject* clone() const override { return new MChangeUserAttributeNameCommand(*this); }
    bool doIt() override;
    bool undoIt() override;

private:
    String newName;
    String oldName;
    int32 type = -1;
};

class MChangeUserAttributeTypeCommand : public MUserAttributeCommand {
public:
    CMOBJECT_CLASS(MChangeUserAttributeTypeCommand, MCommand)

    MChangeUserAttributeTypeCommand() = default;
    MChangeUserAttributeTypeCommand(const char8* idString, int32 newType, PMarkerAttributeSettings* settings);
    MChangeUserAttributeTypeCommand(const MChangeUserAttributeTypeCommand& other) = default;

    CmObject* clone() const override { return new MChangeUserAttributeTypeCommand(*this); }
    bool doIt() override;
    bool undoIt() override;

private:
    String name;
    int32 oldType = -1;
    int32 newType = -1;
};
