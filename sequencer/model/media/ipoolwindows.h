// `IPoolWindows`: the windows the media pool opens, which live above the model: its progress
// windows (plain, and two-level for work over several files), the panel that resolves missing
// files, and the two dialogs of a conversion with options (the target format, a time position).
// The pool's questions go through the alert seam of base/objects/alerthook.h (`askUser`: 1, 2
// or 3 for the buttons, 0 when closed).
//
// The editors install their implementation while the program starts; tests install their own
// stand-in. Without one `instance` answers null: the pool then shows no progress, lists no
// missing file and converts nothing that needs a dialog. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

class FFileType;
class FNPath;
class TTime;

// A two-level progress link: the notifier's own range, value and text are the inner bar (the
// frames of the file under way); the step bar counts the files. The base keeps the step values
// and shows nothing, as a window that shows them derives from it.
class PStepProgress : public UProgressNotifier {
public:
    FOBJECT_TYPE(PStepProgress, UProgressNotifier)

    virtual void setStepText(const ConstString& text) { stepText = text; }
    virtual void setStepCount(int32 count) { stepCount = count; }
    virtual void setStepPosition(int32 position) { stepPosition = position; }

    const String& getStepText() const { return stepText; }
    int32 getStepCount() const { return stepCount; }
    int32 getStepPosition() const { return stepPosition; }

private:
    String stepText;
    int32 stepCount = 0;
    int32 stepPosition = 0;
};

// What the missing-files panel asks of the pool it works for.
class IMissingFilesPool {
public:
    // Points every media reference to oldPath at newPath: 0 relinked, 1 no medium refers to
    // oldPath, 2 a reference could not be set or newPath does not exist.
    virtual int32 relinkMedia(const FNPath& oldPath, const FNPath& newPath) = 0;

protected:
    ~IMissingFilesPool() = default;
};

// The choices of the convert options dialog; a field left at its "unchanged" value keeps the
// source's attribute.
struct PConvertOptions {
    // What becomes of the converted files.
    enum ReplaceOption : int32 {
        // New media beside the old ones.
        kNewFiles = 0,
        // The new file takes the old file's place.
        kReplaceFiles = 1,
        // New files, which the pool's media take in place of the old ones.
        kNewAndReplaceInPool = 2,
    };

    // A registered type (not owned); null: unchanged.
    const FFileType* fileType = nullptr;
    // 1 or 2; -1: unchanged.
    int32 channels = -1;
    // Bits per sample; -1: unchanged.
    int32 bitDepth = -1;
    // The sample format of bitDepth: 1 integer, 2 floating point; -1 with an unchanged depth.
    int32 sampleFormat = -1;
    // -1: unchanged.
    double sampleRate = -1.0;
    int32 replaceOption = kNewFiles;
    // The choice can be carried out.
    bool valid = true;
};

class IPoolWindows {
public:
    // The installed windows, or null.
    static IPoolWindows* instance() { return installed; }
    // Not owned; null takes it away. Answers the windows it replaces.
    static IPoolWindows* install(IPoolWindows* windows) {
        IPoolWindows* previous = installed;
        installed = windows;
        return previous;
    }

    // A progress link (one reference for the caller) whose first begin opens a window with the
    // title and text (may be null) and, with withCancel, a Cancel button that sets its cancel
    // state; its last end closes it.
    virtual UProgressNotifier* createProgress(const char16* title, const char16* text, bool withCancel) = 0;
    // The same with a second bar that counts steps (files).
    virtual PStepProgress* createStepProgress(const char16* title, bool withCancel) = 0;

    // Runs the panel "Resolve Missing Files" modally over the paths (in their order) for pool,
    // which relinks what the user finds. Answers whether no path was left.
    virtual bool runMissingFilesPanel(IMissingFilesPool& pool, const FNPath* const* paths, int32 count) = 0;
    // Runs the convert options dialog, which starts from the choices stored last; false when
    // cancelled. On OK the choices are stored and given in options.
    virtual bool runConvertOptions(PConvertOptions& options) = 0;
    // Asks for one time position, starting at start (null: 0 in seconds); false when cancelled,
    // else chosen holds it.
    virtual bool runTimeDialog(const TTime* start, const char16* title, TTime& chosen) = 0;

protected:
    ~IPoolWindows() = default;

private:
    static inline IPoolWindows* installed = nullptr;
};
