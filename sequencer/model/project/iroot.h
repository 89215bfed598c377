// The interfaces through which other components reach a project root (`MRoot`, mroot.h) without
// knowing its class, and the hooks through which the project document above the model reaches the
// root and the root reaches it back.
//
// `IRoot` and `IRootInfo` live inside the root and count their references on it: the interface
// pointer lives exactly as long as the root. Results follow the reference-counted interface
// pattern: kResultOk (true), kResultFalse (false), kInvalidArgument, kNotImplemented,
// kResultFailed. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FNPath;
class MCommandTarget;
class MContext;
class PPool;
class IRoot;

// What the project document gives its root: the project's sample rates and sample size, and a hook
// called when the project is activated. The document hands it to the root when it loads the root;
// it stays the document's.
class ISampleRateProvider {
public:
    virtual ~ISampleRateProvider() = default;
    // The project sample rate in Hz.
    virtual double getSampleRate() = 0;
    // The second sample rate in Hz (the rate the root interface reports as float).
    virtual double getSecondSampleRate() = 0;
    // Bits per sample.
    virtual int32 getSampleSize() = 0;
    virtual void onProjectActivated() = 0;
    // Told that the audio of one of the project's clips was replaced by audio of another rate, with
    // factor = new rate / old rate: the clip's events were rescaled by it, so the project changed.
    // A provider that keeps no project state ignores it.
    virtual void clipRateChanged(double factor) { (void)factor; }
};

// The project document that holds a root (its file belongs to the document). Installed in the root
// by the document; the root keeps no reference.
class IProjectDocument {
public:
    static constexpr int32 kLengthChanged = 1;

    virtual ~IProjectDocument() = default;
    // Told of changes of the root, code kLengthChanged when its length changed.
    virtual void rootChanged(IRoot* root, int32 code) = 0;
    virtual const char16* getTitle() = 0;
    virtual void setTitle(const char16* title) = 0;
    // The project file, or null while the document has none.
    virtual const FNPath* getFilePath() = 0;
    virtual void setChanged() = 0;
    // Told when its project has been activated and when it is about to be deactivated; a
    // document that does not care keeps these, which do nothing.
    virtual void projectActivated(IRoot*) {}
    virtual void projectDeactivating(IRoot*) {}
    // Told after the root renamed the project file: path is the file's new path. The document
    // keeps it as its file path (the old one no longer exists) and sends its change with code 1.
    // Every document must take it, else its name, path and next save would use a missing file.
    virtual void filePathChanged(const FNPath& path) = 0;
    // The object the document's windows show as their model; null when it has no windows.
    virtual CmObject* getModelObject() { return nullptr; }
};

// Makes track class objects by name; installed by the application layer.
class ITrackClassFactory {
public:
    virtual ~ITrackClassFactory() = default;
    // A new object with one reference, null for an unknown name.
    virtual FUnknown* createTrackClass(const char8* name) = 0;
};

// Objects told before every save of a root (attribute and binary form).
class IRootListener {
public:
    virtual ~IRootListener() = default;
    virtual void beforeSave(IRoot* root) = 0;
};

class IRoot : public FUnknown {
public:
    // {5B0C7E61-2D3A-4F1B-9E57-8A41C6D2F903}
    static constexpr TUID iid = makeTUID(0x5B0C7E61, 0x2D3A4F1B, 0x9E578A41, 0xC6D2F903);
    // {A8E4F215-6C0B-47D9-B3A1-0F9E2D7C5B18}, answered with the same pointer.
    static constexpr TUID kAlternateIid = makeTUID(0xA8E4F215, 0x6C0B47D9, 0xB3A10F9E, 0x2D7C5B18);

    // Seconds.
    virtual double getProjectLength() = 0;
    virtual void setProjectLength(double seconds) = 0;
    // Makes the project at least as long as its events, plus a margin.
    virtual void fitLengthToEvents() = 0;
    // False for a name that is no plain file name or cannot be given.
    virtual bool setName(const char16* name) = 0;
    // The second sample rate of the document; 44100 without one.
    virtual float getSampleRateFloat() = 0;
    // Bits per sample; 16 without document.
    virtual int32 getSampleSize() = 0;
    // Without references.
    virtual FNPath* getWorkingDirectory() = 0;
    virtual const FNPath* getDocumentPath() = 0;
    virtual PPool* getPool() = 0;
    // The time and marker tracks' event interfaces (`IEventObject`), without references; null when absent.
    virtual FUnknown* getMarkerTrackInterface() = 0;
    virtual FUnknown* getTempoTrackInterface() = 0;
    virtual FUnknown* getSignatureTrackInterface() = 0;
    // The project's window; null while there is none.
    virtual FUnknown* getProjectWindow() = 0;
    // The context of an object of the project with one reference; null when there is none.
    virtual MContext* getContext(FUnknown* object) = 0;
    // A track class object made by name (one reference): through the application's factory when
    // one is installed, else from the component registry's "Track Class" category; null when
    // neither knows the name.
    virtual FUnknown* createTrackClass(const char8* name) = 0;
    virtual bool isClosing() = 0;
    // The listener stays the caller's; it is kept until removed.
    virtual void addRootListener(IRootListener* listener) = 0;
    virtual void removeRootListener(IRootListener* listener) = 0;
    virtual bool isModified() = 0;
    virtual void setModified() = 0;
    virtual void markSaved() = 0;

protected:
    ~IRoot() = default;
};

class IRootInfo : public FUnknown {
public:
    // {C7ABDCF4-B9D1-4D8E-930D-26500611336E}
    static constexpr TUID iid = makeTUID(0xC7ABDCF4, 0xB9D14D8E, 0x930D2650, 0x0611336E);

    // The owner document's title; empty without document.
    virtual const char16* getDocumentTitle() = 0;
    // True while the root is being activated.
    virtual bool isActivationRunning() = 0;

protected:
    ~IRootInfo() = default;
};
