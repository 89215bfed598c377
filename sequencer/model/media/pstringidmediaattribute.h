// `TolMedia::PStringIDMediaAttribute`, one entry of a media attribute set: an ID text, the value
// cell of `FAttributeValue` and a flags word of the media layer (`IMediaAttributes::Flags`; the
// other bits are the callers' own and are kept, copied and stored unchanged).
//
// Owned by the set that lists it; stores itself in attribute form under "ID", "Type", "Flags"
// and one value key. One thread at a time, like its set.
#pragma once

#include "sequencer/foundation/attributes/fattributevalue.h"

namespace TolMedia {

class PStringIDMediaAttribute : public FStringIDAttribute {
public:
    const char8* getClassName() const override { return "TolMedia::PStringIDMediaAttribute"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override;
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;
    static FUnknown* newInstance();

    // The key of the stored flags word (the media layer's bits and the callers' own).
    static constexpr const char8* kFlagsKey = "Flags";

    PStringIDMediaAttribute() = default;
    PStringIDMediaAttribute(const char8* id, int32 mediaFlags);
    PStringIDMediaAttribute(const PStringIDMediaAttribute& other);

    CmObject* clone() const override { return new PStringIDMediaAttribute(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    int32 getMediaFlags() const { return mediaFlags; }
    void setMediaFlags(int32 flags) { mediaFlags = flags; }
    bool isDeleted() const;

private:
    int32 mediaFlags = 0;
};

} // namespace TolMedia
