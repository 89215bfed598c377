// The command container: binds values to named commands, so that a key command (category and
// name) can act on a value and a control's tooltip can show the key that reaches it. A strip of
// controls keeps one beside its value container: the value container publishes the values, the
// command container says which command stands for which value.
//
// - `ICommandContainer`, the plain interface (no reference counting) through which the strip's
//   owner and plug-ins reach it;
// - `UCommandBinding`, one binding: the command's category and name, the value (with a
//   reference) and flags;
// - `UCommandContainer`, which owns its bindings until it goes; they are never removed one by one.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmArray;
class UCommandContainer;
class UValue;

class ICommandContainer {
public:
    virtual ~ICommandContainer() = default;

    virtual UCommandContainer* getContainer() = 0;
    // Appends a binding of the value (null: nothing, null answered) and answers the value.
    virtual UValue* addBinding(UValue* value, const char8* category, const char8* name, int32 flags) = 0;
    // The value of the first binding with exactly this category and name and its flags (flags may
    // be null); null and flags 0 when there is none.
    virtual UValue* findBinding(const char8* category, const char8* name, int32* flags) = 0;
    // Category and name of the first binding of this very value; false when it has none.
    virtual bool findCommandOf(UValue* value, String& category, String& name) = 0;
    // Steps the bound value one up, from its maximum round to its minimum, as an edit; 0 when
    // there is no such binding or the value belongs to a command, else 1.
    virtual int32 stepValue(const char8* category, const char8* name) = 0;
};

// One binding. Its class-name getter answers that of the object base.
class UCommandBinding : public CmObject {
public:
    enum Flags : int32 {
        // The value's controller is a command: the binding carries that command's category and
        // name instead of the ones it was given. Added to the flags the binding is given, which
        // are kept as they are: a caller may set it to keep a value from being stepped.
        kValueOfCommand = 1,
    };

    UCommandBinding(UValue* target, const char8* category, const char8* name, int32 flags);
    UCommandBinding(const UCommandBinding& other);
    UCommandBinding& operator=(const UCommandBinding&) = delete;
    ~UCommandBinding() override;

    CmObject* clone() const override { return new UCommandBinding(*this); }

    String category;
    String name;
    UValue* target;
    int32 flags;
};

class UCommandContainer : public CmObject, public ICommandContainer {
public:
    CMOBJECT_CLASS(UCommandContainer, CmObject)

    UCommandContainer();
    // The copy holds copies of the bindings, each with its own reference on its value.
    UCommandContainer(const UCommandContainer& other);
    UCommandContainer& operator=(const UCommandContainer&) = delete;
    ~UCommandContainer() override;

    CmObject* clone() const override { return new UCommandContainer(*this); }

    UCommandContainer* getContainer() override { return this; }
    UValue* addBinding(UValue* value, const char8* category, const char8* name, int32 flags) override;
    UValue* findBinding(const char8* category, const char8* name, int32* flags) override;
    bool findCommandOf(UValue* value, String& category, String& name) override;
    int32 stepValue(const char8* category, const char8* name) override;

    // The tooltip of a control showing the value: its own tooltip text, four blanks and the key
    // text of the value's command ("!" when the command has no key). False when the value has no
    // binding or its command is not registered; out is then left alone.
    bool getTooltip(UValue* value, const ConstString& tooltip, String& out);

    int32 countBindings() const;

private:
    CmArray* bindings;
};
