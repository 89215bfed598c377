// `GKeyCommand`: one key binding of the command manager, a key stroke bound to a command named by
// category and name. The manager keeps its bindings sorted by command (category, then name) and,
// within one command, in the order in which the keys were bound; a stroke matches an entry when
// the packed values of both normalized keys agree, so Ctrl with "S", with "s" and with the letter
// key S are one binding.
//
// An entry does not hold its command: a binding may outlive the command or wait for it to be
// registered. Main thread only, like the manager.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/ukeycode.h"

class GKeyCommand : public CmObject {
public:
    CMOBJECT_CLASS(GKeyCommand, CmObject)

    // The modifier byte of the stored form: this bit says that the second byte holds the high
    // eight bits of the character (and the stroke has no virtual key).
    static constexpr uint8 kHighCharacterBit = 0x80;

    // An empty entry: no key, empty texts (the registered creator's).
    GKeyCommand();
    // An upper-case character is kept lower-case; the packed value is the normalized key's.
    GKeyCommand(const char8* category, const char8* name, const UKeyCode& key);
    GKeyCommand(const GKeyCommand& other);

    // The packed value of the key's normalized copy; 0 means no key.
    static int32 packKey(const UKeyCode& key);

    // The same command (category and name, case-sensitive); only key entries are equal.
    bool isEqual(const CmObject* other) const override;
    // By category, then by name, case-sensitive text order.
    int32 compare(const CmObject* other) const override;
    // One record of the binary form: category and name as string records, then three bytes: the
    // character's low eight bits, the virtual key (or the character's high eight bits), and the
    // modifiers with kHighCharacterBit. The key read is kept as decoded. False when the record
    // is short or a string does not read.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override { return new GKeyCommand(*this); }

    const UKeyCode& getKey() const { return key; }
    int32 getPackedKey() const { return packedKey; }
    const String& getCategory() const { return category; }
    const String& getName() const { return name; }
    // Gives the entry another command name (the category stays).
    void setName(const char8* newName);
    // Whether the entry belongs to that command.
    bool isCommand(const char8* categoryText, const char8* nameText) const;

private:
    UKeyCode key;
    int32 packedKey = 0;
    String category; // narrow
    String name;     // narrow

    void setKey(const UKeyCode& stroke, bool lowerCase);
};
