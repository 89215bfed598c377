// `ITranslator`: the translation service offered to components. The class registry creates it
// under either class id below (no class name); the answer is the installed translator's
// interface, or null when none is installed. Not reference counted: addRef and release answer 1.
#pragma once

#include "sequencer/base/objects/fobject.h"

class ITranslator : public FUnknown {
public:
    // {ACA41C61-EEA9-4EFE-9C61-A09FFC185D47}: the class id and the interface id.
    static constexpr TUID iid = makeTUID(0xACA41C61, 0xEEA94EFE, 0x9C61A09F, 0xFC185D47);
    // {43634416-41C1-4C3B-8559-3DE8AA53E652}: the second class id, answered as the same interface.
    static constexpr TUID kOtherClassId = makeTUID(0x43634416, 0x41C14C3B, 0x85593DE8, 0xAA53E652);

    // Reads a string table held in memory, without its language names; writes 0 into *reserved
    // when given. 0 when the table was read, 1 when not.
    virtual tresult loadStringTable(const void* data, int32 size, int32* reserved) = 0;
    // No operation: kNotImplemented.
    virtual tresult unused() = 0;
    // Copies the current language code with its terminator (three bytes suffice); null out copies
    // nothing. 0.
    virtual tresult getLanguageCode(char8* out) = 0;
    // The translation of key into out: at most size - 1 units and a terminator, or an empty text
    // when there is none (strict translators). kInvalidArgument for a null key or out or size 0.
    virtual tresult translateToBuffer(const char16* key, char16* out, int32 size) = 0;
    // Null for a null key, else the translator's answer.
    virtual const char16* translate(const char16* key) = 0;
    // Reads the raw-data resource resourceName of the module (the program for null), unless a
    // table of the same id was read through here before. 0 on success, 1 on failure.
    virtual tresult loadStringTableResource(void* module, const char16* resourceName,
                                            const char8* tableId) = 0;

protected:
    ~ITranslator() = default;
};
