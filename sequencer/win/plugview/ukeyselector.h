// `UKeySelector`: type-ahead selection for lists and trees. Typing the first letters of an item
// selects it; the letters typed within a second of each other form one prefix.
//
// `IKeySelectorClient` is what a list or tree implements to be searched: it walks its items
// cyclically and selects one. It is a plain interface without reference counting; the list makes
// the selector with itself as client and outlives it.
//
// While a prefix is being typed the selector is one of the UI controller's idle listeners, which
// end the sequence a second after the last key. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <string>

class String;
class UKeyCode;

class IKeySelectorClient {
public:
    // The current item; false when there are no items.
    virtual bool getCurrent(int32& index, void*& context, String& text) = 0;
    // The item after index (the first after the last); false when there is none.
    virtual bool getNext(int32& index, void*& context, String& text) = 0;
    // index -1 keeps the current selection.
    virtual void select(int32 index, void* context) = 0;

protected:
    ~IKeySelectorClient() = default;
};

class UKeySelector : public CmObject {
public:
    CMOBJECT_CLASS(UKeySelector, CmObject)

    // Milliseconds after the last key at which a sequence ends.
    static constexpr int64 kSequenceTimeout = 1000;

    explicit UKeySelector(IKeySelectorClient* client = nullptr);
    UKeySelector(const UKeySelector&) = delete;
    UKeySelector& operator=(const UKeySelector&) = delete;
    ~UKeySelector() override;

    // A running sequence belongs to its list: a selector is never copied.
    CmObject* clone() const override { return nullptr; }

    // Selects the next item whose text starts with the prefix typed so far plus this key's
    // character. Keypad keys, keys with modifiers, characters that are not printable and a first
    // space are not handled (all but the keypad end a running sequence).
    bool onKey(const UKeyCode& key);
    // "Idle": ends the sequence a second after the last key and leaves the idle listeners.
    int32 handleMessage(FMessage* message) override;

    void setClient(IKeySelectorClient* newClient) { client = newClient; }
    IKeySelectorClient* getClient() const { return client; }
    bool isTyping() const { return lastKeyTime >= 0; }
    // The prefix typed so far, lower case, in the program's code page.
    const std::string& getPrefix() const { return prefix; }

private:
    void endSequence();
    bool matches(String& text) const;

    IKeySelectorClient* client = nullptr;
    std::string prefix;
    // The controller's tick of the last accepted key; -1 while no sequence runs.
    int64 lastKeyTime = -1;
    char8 typed = 0;
};
