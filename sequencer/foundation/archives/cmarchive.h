// The object archive base `CmArchive`: what `CmObject::load` and `CmObject::save` receive.
//
// An archive carries the stream its objects read from or write to (not owned), its direction,
// the class version of the object being read and its error state: the status, every error code
// met (each once, in the order first met) and an optional callback that hears each report.
// Objects write their own fields straight to the stream and their sub-objects through the
// object operations of the concrete archive (the binary archive). Errors are collected, never
// thrown: each load and save goes on as far as it can. An archive lives on the stack around one
// task and is used by one thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <cstddef>

class CmObject;
class FStream;
class MetaClass;
template <class T> class TArray;

// Hears every error an archive reports; owned by whoever made the archive.
class CmArchiveCallback {
public:
    virtual ~CmArchiveCallback() = default;
    virtual void onError(int32 code, const char8* name) = 0;
};

class CmArchive {
public:
    // Error codes of the archives.
    enum : int32 {
        kStreamError = -100,   // the stream failed, or an object's save answered false
        kObjectError = -99,    // an object could not be made, had the wrong type or failed its load
        kUnknownClass = -98,   // a stored class name is not registered; its object was skipped
        kNegativeLength = -97, // an object record carries a negative length
    };

    CmArchive(FStream* stream, int32 writing, CmArchiveCallback* callback = nullptr);
    CmArchive(const CmArchive&) = delete;
    CmArchive& operator=(const CmArchive&) = delete;
    virtual ~CmArchive();

    virtual CmObject* readObject(const char8* className);
    virtual bool writeObject(CmObject* object);
    virtual bool writeObject(CmObject* object, bool shared) = 0;
    // The result passes isTypeOf (className) and carries a reference for the caller; null on
    // failure.
    virtual CmObject* readObject(const char8* className, bool shared) = 0;
    // The version the class of the object being read had when it was written.
    virtual int32 getVersion();
    virtual int32 getClassVersion(const char8* className);
    virtual bool retainObject(CmObject* object);
    virtual bool writeClass(const MetaClass* metaClass) = 0;
    virtual const MetaClass* readClass() = 0;

    FStream* getStream() const { return stream; }
    bool isWriting() const { return writing != 0; }
    int32 getStatus() const { return status; }
    int32 countErrors() const;
    // The index-th distinct error code met, 0 outside the list.
    int32 getError(int32 index) const;

    // The stream error once the stream reports a failure (sticky); otherwise the status. Every
    // load and save calls it after its fields and succeeds only when it answers 0.
    int32 checkStream();
    void setError(int32 code, const char8* name);
    // Back to 0 after an error the reader has dealt with (an object it skipped), so later checks
    // see only new errors. The stream error stays: the data behind it cannot be trusted. The list
    // of codes met keeps its history.
    void resetStatus();

    // Makes an object of a class found by a stored name and type-tests it: null (and error -99
    // with expectedClass) when the class cannot be created, is no `CmObject`, or is not of
    // expectedClass (no test when it is null). Answers the object with one reference.
    CmObject* createObject(const MetaClass* metaClass, const char8* expectedClass);

    // Decides which stored classes may be made while reading data from outside (a message from
    // the network); a class it refuses is never created and fails its record with error -99.
    // Null (the default) allows every registered class.
    using ClassFilter = bool (*)(void* context, const MetaClass* metaClass);
    void setClassFilter(ClassFilter filter, void* context) {
        classFilter = filter;
        classFilterContext = context;
    }
    // The filter in place, for a reader that narrows it for one record and puts it back.
    ClassFilter getClassFilter() const { return classFilter; }
    void* getClassFilterContext() const { return classFilterContext; }

    // Functions that savers run right before they write through an archive.
    using PreSaveHook = void (*)();
    // Whether handing target to the innermost of the objects still being read (outermost first)
    // would make it hold itself: target is one of them, and every object from it inward keeps a
    // reference to what it reads (containers, associations, attribute trees, node trees). An
    // object of any other class decides itself what it keeps of an object naming it (its own
    // attribute data may name its owner without holding it).
    static bool wouldHoldItself(const CmObject* const* inProgress, size_t count, const CmObject* target);

    static void addPreSaveHook(PreSaveHook hook);
    static void runPreSaveHooks();
    // Empties the hook list (at shut-down).
    static void removePreSaveHooks();

protected:
    FStream* stream;
    int32 writing;
    int32 classVersion = 0;
    CmArchiveCallback* callback;
    int32 status = 0;
    TArray<int32>* errors;
    ClassFilter classFilter = nullptr;
    void* classFilterContext = nullptr;
};
