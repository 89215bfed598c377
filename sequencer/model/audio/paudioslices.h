// `PAudioSlices`, the slice list of a clip: the cut points of rhythmic material with its tempo
// and PPQ base. Each slice has a position and a second value (its end: "Length" in the clip's
// attributes) in frames and a musical position in PPQ.
//
// Registered under the name "AiffRexData" (which archives write); its class name, for type
// tests, is "PAudioSlices". Binary form: tempo (double), PPQ base (int32), slice count (int32),
// then per slice the position and the second value (int32 each) and the PPQ position (double);
// the count is bounded by what the stream holds and reading stops at the first short read.
// Attribute form: "Tempo", "PPQBase" and one child set per slice in the list "AIFREXSlice" with
// "Position", "Length" and "PPQ" (missing values count as 0); restoring appends. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class PAudioSlices : public CmObject {
public:
    FOBJECT_TYPE(PAudioSlices, CmObject)
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;
    static FUnknown* newInstance();

    // The audio file attribute that holds a file's slice list.
    static constexpr const char8* kSliceListKey = "AudioREXSliceList";

    struct Slice {
        int32 position = 0;
        int32 second = 0;
        double ppq = 0.0;
    };

    explicit PAudioSlices(int32 capacity = 0);
    PAudioSlices(const PAudioSlices& other) = default;
    PAudioSlices& operator=(const PAudioSlices&) = delete;

    CmObject* clone() const override { return new PAudioSlices(*this); }
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    double tempo = 0.0;
    int32 ppqBase = 0;
    std::vector<Slice> slices;
};
