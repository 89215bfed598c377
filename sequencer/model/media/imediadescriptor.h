// `IMediaDescriptor`, the interface through which other components reach one medium of a pool:
// its first file, its display name, its additional named values, the rename of its file through
// the pool, its marks and its origin time.
//
// Results: 0 success, 1 false or not found, kNotImplemented for a value type the descriptor does
// not keep, kNoPool when a call needs the pool and the medium has none. Texts and objects handed
// out are lent. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

struct FTaggedValue;
class IMediaPool;

class IMediaDescriptor : public FUnknown {
public:
    // {E34A31B4-ADCB-40BC-BCE6-4393CFBF48BF}
    static constexpr TUID iid = makeTUID(0xE34A31B4, 0xADCB40BC, 0xBCE64393, 0xCFBF48BF);

    static constexpr int32 kNotImplemented = int32(0x80004001);
    static constexpr int32 kNoPool = int32(0x80004005);

    // The path object of the first file, null without one. Lent.
    virtual FUnknown* getFilePath() = 0;
    // 1 when path is not a native path; else the first file becomes a copy of it and 0.
    virtual int32 setFilePath(FUnknown* path) = 0;
    // The display name, lent.
    virtual const char16* getDisplayName() = 0;
    // Types 1 integer, 2 double, 4 narrow text, 0x20 wide text, 8 object; others
    // kNotImplemented. An existing entry keeps its marks; a new one made with persistent false is
    // neither stored nor copied.
    virtual int32 setAttribute(const char8* id, const FTaggedValue& value, bool persistent) = 0;
    // Lent text and objects; 1 when missing or a null object; kNotImplemented for an interface.
    virtual int32 getAttribute(const char8* id, FTaggedValue& out) = 0;
    virtual int32 hasAttribute(const char8* id) = 0;
    virtual int32 removeAttribute(const char8* id) = 0;
    // Through the pool's rename, only for a plain file name (no separator, not "." or ".."): 1
    // otherwise; kNoPool without a pool.
    virtual int32 renameFile(const char16* newName, int32 option) = 0;
    // Sets the recorded mark.
    virtual void markRecorded() = 0;
    // Sets the new-file mark.
    virtual void setMark() = 0;
    // The pool's interface, null without a pool (or while the pool offers none).
    virtual IMediaPool* getOwningPool() = 0;
    virtual double getOriginTime() const = 0;
    // Marks the medium changed and tells its dependents.
    virtual void setOriginTime(double seconds) = 0;

protected:
    ~IMediaDescriptor() = default;
};
