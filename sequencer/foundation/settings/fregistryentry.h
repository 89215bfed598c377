// `FRegistryEntry`, one registry string value the program wants to see set, and
// `FRegistryBackup`, which keeps the previous text beside a value before it is overwritten and
// can put it back.
//
// Both are registered classes created by name or directly; their owner releases them. They go
// through `FRegistry` on every call and hold no registry state, so any thread may use an
// object it owns.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class FNPath;

class FRegistryBackup : public CmObject {
public:
    CMOBJECT_CLASS(FRegistryBackup, CmObject)

    // Stored in a backup value for a value that did not exist.
    static constexpr const char8* kNoValueMarker = "~~~";

    // Null or empty: the application's name followed by ".bak".
    explicit FRegistryBackup(const char16* name = nullptr);

    CmObject* clone() const override;

    // The backup value of path; the caller releases it.
    FNPath* makeBackupPath(const FNPath& path) const;
    // True when the new text was written, or when the value already holds it. The backup holds
    // the previous text, the previous value of another type with that type and its bytes, or
    // kNoValueMarker when there was none.
    bool backupAndWrite(int32 root, const FNPath& path, const char16* text);
    // Puts the backed-up value back with its own type (the marker removes the value) and removes
    // the backup; false without one.
    bool restore(int32 root, const FNPath& path);

    const String& getName() const { return name; }

    // The application object publishes its name here at start-up; the default backup name is
    // made from it (until then from the program file's name).
    static void setApplicationName(const char16* applicationName);

private:
    String name;
};

class FRegistryEntry : public CmObject {
public:
    CMOBJECT_CLASS(FRegistryEntry, CmObject)

    FRegistryEntry() = default;
    // Takes over the caller's reference to path.
    FRegistryEntry(int32 root, FNPath* path, const char16* text);
    ~FRegistryEntry() override;

    CmObject* clone() const override;

    // Through the backup when one is given, else writes the text directly.
    virtual bool apply(FRegistryBackup* backup);
    // False without a backup.
    virtual bool restore(FRegistryBackup* backup);
    // The value exists and equals the text, case-sensitively.
    virtual bool isApplied();

    int32 getRoot() const { return root; }
    FNPath* getPath() const { return path; }
    const String& getText() const { return text; }

private:
    int32 root = 0;
    FNPath* path = nullptr;
    String text;
};
