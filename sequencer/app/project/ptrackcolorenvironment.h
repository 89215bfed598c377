// `PTrackColorEnvironment`: the drawing side's colour services for the model's track colours
// (`ITrackColorEnvironment`). The application installs the shared one while it lives.
//
// - The colour scheme is the default scheme of the views (`UScheme::getDefaultScheme`): the
//   track kinds' default colours and "eventBackDefault" are its named colours.
// - Colour sets are `UColorSet`s; anything else counts as an empty set. A project has no event
//   colour set of its own yet, so `getEventColorSet` answers null and every track's index reads
//   as -1 until one exists.
// - The document windows publish no current colour yet: "last applied colour" finds none.
//
// Main thread only.
#pragma once

#include "sequencer/model/project/mtrackcolorcontroller.h"

class PTrackColorEnvironment : public ITrackColorEnvironment {
public:
    static PTrackColorEnvironment& shared();

    FObject* getEventColorSet(MRoot* root) override;
    int32 countColors(FObject* colorSet) override;
    bool getSetColor(FObject* colorSet, int32 index, uint32& packed) override;
    int32 indexOfColor(FObject* colorSet, uint32 packed) override;
    bool hasColorScheme() override;
    bool findSchemeColor(const char8* name, uint32& packed) override;
    bool getCurrentColor(uint32& packed) override;
};
