// Undoable changes of one named value in the additional attribute list of a pool medium (an audio
// clip's "SyncPoint", for example). A command holds its target, the attribute name and one value
// of its kind. It keeps a reference on the target, since the undo history can keep the command
// after the pool and the events have let the medium go. Execute, undo and redo are the same step:
// the held value and the stored one change places, so the command then holds what the list held
// before (a missing entry reads as 0, 0.0 or empty text and is created). After the step the medium
// is marked dirty with UpdateEvents and its dependents are told (message 1). Without a target
// nothing changes and the step fails.
//
// Registered as "PMediaAttribCommandBase" (abstract), "PMediaFloatAttribCommand",
// "PMediaLongAttribCommand" and "PMediaStringAttribCommand". Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/commands/mcommand.h"

#include <string>

class FAttributes;
class PMediaDescriptor;

class PMediaAttribCommandBase : public MCommand {
public:
    FOBJECT_TYPE(PMediaAttribCommandBase, MCommand)
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;

    bool doIt() override { return swapWithTarget(); }
    bool undoIt() override { return swapWithTarget(); }
    bool redoIt() override { return swapWithTarget(); }
    // The target, when there is one.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    PMediaDescriptor* getTarget() const { return target; }
    const char8* getAttributeName() const { return name.c_str(); }

protected:
    PMediaAttribCommandBase(PMediaDescriptor* target, const char8* name);
    PMediaAttribCommandBase(const PMediaAttribCommandBase& other);
    ~PMediaAttribCommandBase() override;

    // Puts the held value into the list under the name and keeps the one found there.
    virtual void swapValue(FAttributes& list) = 0;

private:
    bool swapWithTarget();

    PMediaDescriptor* target = nullptr; // counted
    std::string name;
};

class PMediaFloatAttribCommand : public PMediaAttribCommandBase {
public:
    CMOBJECT_CLASS(PMediaFloatAttribCommand, PMediaAttribCommandBase)
    PMediaFloatAttribCommand(PMediaDescriptor* target = nullptr, const char8* name = nullptr,
                             double value = 0.0)
        : PMediaAttribCommandBase(target, name), value(value) {}
    CmObject* clone() const override { return new PMediaFloatAttribCommand(*this); }
    double getValue() const { return value; }

protected:
    void swapValue(FAttributes& list) override;

private:
    double value;
};

class PMediaLongAttribCommand : public PMediaAttribCommandBase {
public:
    CMOBJECT_CLASS(PMediaLongAttribCommand, PMediaAttribCommandBase)
    PMediaLongAttribCommand(PMediaDescriptor* target = nullptr, const char8* name = nullptr, int64 value = 0)
        : PMediaAttribCommandBase(target, name), value(value) {}
    CmObject* clone() const override { return new PMediaLongAttribCommand(*this); }
    int64 getValue() const { return value; }

protected:
    void swapValue(FAttributes& list) override;

private:
    int64 value;
};

class PMediaStringAttribCommand : public PMediaAttribCommandBase {
public:
    CMOBJECT_CLASS(PMediaStringAttribCommand, PMediaAttribCommandBase)
    PMediaStringAttribCommand(PMediaDescriptor* target = nullptr, const char8* name = nullptr,
                              const char16* value = nullptr)
        : PMediaAttribCommandBase(target, name), value(value ? value : u"") {}
    CmObject* clone() const override { return new PMediaStringAttribCommand(*this); }
    const String& getValue() const { return value; }

protected:
    void swapValue(FAttributes& list) override;

private:
    String value;
};
