// The process-wide words that steer what model objects write and how they read themselves back
// while the model copies, duplicates, transfers, templates or partially saves them. There is one
// of each: the partial-store word (what objects leave out while they store or save), the
// restore-mode word (what kind of restore runs) and the archive level. The code that copies sets
// bits right before it stores or restores and clears them right afterwards (`CopyModeScope`);
// objects only read them while they store, save, restore or load. All are zero otherwise.
//
// Set and read on the main thread only, like the store and load operations that read them.
#pragma once

#include "sequencer/base/objects/ftypes.h"

struct CopyModeFlags {
    // What objects leave out while they store attributes or save (bits below).
    static int32 partialStore;
    // What kind of restore runs (bits below).
    static int32 restoreMode;
    // 6 (kTemplateArchiveLevel) while a track connection applies template or duplicate settings.
    static int32 archiveLevel;

    // Partial-store bits.
    static constexpr int32 kNoTimeMaps = 0x1;           // time domains store no tempo/signature maps
    static constexpr int32 kOmitHeight = 0x2;           // a track omits its "Height"
    static constexpr int32 kOmitProjectFiles = 0x8;     // the root omits its working directory and
                                                        // pool, a track list its content
    static constexpr int32 kTransfer = 0x10;            // list nodes do not store their events
    static constexpr int32 kOmitEventIDs = 0x40;        // the root omits its "Event IDs"
    static constexpr int32 kAttributesOnly = 0x80;      // events store only "Node" and their
                                                        // "Additional Attributes"
    static constexpr int32 kOmitDeviceSettings = 0x100; // track connections omit device settings
    // The word a track connection's template sets (it includes kNoTimeMaps and kTransfer).
    static constexpr int32 kTemplateStore = 0xF09B;

    // Restore-mode bits.
    static constexpr int32 kCopy = 0x2;          // a copy is being made: deep copies leave out entries
                                                 // marked not copied, data nodes write their time
                                                 // domain in the form only this process reads back
    static constexpr int32 kTemplate = 0x4;      // restoring from a template
    static constexpr int32 kDuplicate = 0x8;     // restoring a duplicate
    static constexpr int32 kFileRestoreA = 0x10; // set by the project file code
    static constexpr int32 kFileRestoreB = 0x20; // set by the project file code
    // Set by the project file reader while it reads a file whose version record names this
    // program's platform: records of the earliest class versions are in the layouts this program
    // wrote before.
    static constexpr int32 kEarlierLinuxLayout = 0x40;

    static constexpr int32 kTemplateArchiveLevel = 6;

    // The partial-store word under the name its first readers know.
    static int32& storeMode;
};

// The partial-store word under the name the time domains know (kStoreNoTimeMaps = kNoTimeMaps).
extern int32& storeFilterMask;
constexpr int32 kStoreNoTimeMaps = CopyModeFlags::kNoTimeMaps;

// Set while a partial save of the project runs or while tracks are duplicated or transferred.
// Bit 0x10 (kSaveFirstEventOnly): the tempo and signature tracks write only their first event in
// the binary form.
extern int32 saveFilterFlags;
constexpr int32 kSaveFirstEventOnly = 0x10;

// Sets bits of one of the words for a scope and puts the earlier value back at its end.
class CopyModeScope {
public:
    CopyModeScope(int32& word, int32 bits) : word(word), saved(word) { word |= bits; }
    ~CopyModeScope() { word = saved; }
    CopyModeScope(const CopyModeScope&) = delete;
    CopyModeScope& operator=(const CopyModeScope&) = delete;

private:
    int32& word;
    int32 saved;
};
