// `GCommandCategory`: one category of commands ("File", "Edit", "Navigate") in the command manager,
// or one group under which commands are also listed. It owns its commands: the list releases a
// command when it is removed. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

class GCommand;

class GCommandCategory : public CmObject {
public:
    CMOBJECT_CLASS(GCommandCategory, CmObject)

    // A category without name (the registered creator's).
    GCommandCategory();
    // The title is the name translated.
    explicit GCommandCategory(const char8* name);
    GCommandCategory(const GCommandCategory& other);

    // By name, case-sensitive; only categories are compared.
    int32 compare(const CmObject* other) const override;
    // Copies name, title and the list (whose commands are cloned, since the list owns them).
    CmObject* clone() const override { return new GCommandCategory(*this); }

    const String& getName() const { return name; }
    const String& getTitle() const { return title; }
    // The list takes over the caller's reference.
    bool addCommand(GCommand* command);
    // Removes and releases the command; false when it is not in this category.
    bool removeCommand(CmObject* command);
    GCommand* getCommand(int32 index) const;
    int32 countCommands() const { return commands.count(); }
    // The first command of that name (case-sensitive), or null.
    GCommand* findCommand(const char8* commandName) const;

    String name;  // narrow
    String title; // wide
    CmLinkedList commands;
};
