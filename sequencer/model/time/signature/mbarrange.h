// `MBarRange`, the bars a bar-processing edit works on, and `barsLength`, the musical length of a
// run of bars.
//
// A bar range travels with the range operations that the bar processing of the signature track
// hands to every track of a project (the edit handler's extra object): the signature track's
// handler rewrites its signatures from it, every other track ignores it. Plain value object,
// not registered; main thread only.
//
// `MBarSource` walks signature events in bar order for `barsLength`: over a signature node (read
// through an accessor when it is made) or over a plain event list such as a clipboard's. Objects
// that are no `MTimeSignatureEvent` are skipped. The events are not owned and must outlive the
// source.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class CmIDLinkedList;
class CmRational;
class MSignatureTrackNode;
class MTimeSignatureEvent;

class MBarRange : public CmObject {
public:
    FOBJECT_TYPE(MBarRange, CmObject)

    enum Mode : int32 { kInsert = 0, kDelete = 1, kReplace = 2 };

    MBarRange() = default;
    MBarRange(int32 startBar, int32 endBar, int32 numerator, int32 denominator, int32 mode)
        : startBar(startBar), endBar(endBar), numerator(numerator), denominator(denominator), mode(mode) {}
    CmObject* clone() const override { return new MBarRange(*this); }

    // The edited bars are startBar … endBar - 1 (bars counted from 0).
    int32 startBar = 0;
    int32 endBar = 0;
    // The signature asked for.
    int32 numerator = 4;
    int32 denominator = 4;
    int32 mode = kInsert;
    int32 reserved = 0;
};

// The bar range behind an extra object of a range operation, or null.
MBarRange* castToMBarRange(FObject* object);

class MBarSource {
public:
    // The node's signatures, read once in read mode (unlocked when unlocked is true).
    explicit MBarSource(MSignatureTrackNode* node, bool unlocked = false);
    // The signatures of a plain list, in list order.
    explicit MBarSource(const CmIDLinkedList& events);
    // The signatures given, in the order given.
    explicit MBarSource(std::vector<MTimeSignatureEvent*> events);

    // The current event, then advances; null at the end.
    MTimeSignatureEvent* next();
    // The current event without advancing; null at the end.
    MTimeSignatureEvent* peek() const;
    void rewind() { cursor = 0; }
    int32 count() const { return int32(events.size()); }

private:
    std::vector<MTimeSignatureEvent*> events;
    size_t cursor = 0;
};

// The length in whole notes of bars first … end - 1, each bar counting its signature's bar length
// in ticks / 1920 (the signature track's rule, so a signature whose bar counts as 1920 ticks counts
// as 1/1 and no fraction has a zero denominator), reduced. The source starts at its first event
// and is rewound afterwards. False for an empty range (end - first < 1), for a source without
// signatures, and when the sum leaves the int64 range; out is then 0/1.
bool barsLength(MBarSource& source, int64 first, int64 end, CmRational& out);
