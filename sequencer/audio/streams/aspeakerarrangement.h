// `ASpeakerArrangement`: the channel layout of every multichannel object (streams and files,
// busses, channels, plug-in inputs and outputs, the engine's operators).
//
// An arrangement is an ordered list of speakers (`ASpeakerProperty`), which it owns. It builds
// the list of 32 named layouts from their type code and recognises the layout of a list, converts
// to and from the plug-in speaker mask and the channel mask of extensible Wave files, forms
// differences, intersections and unions, stores itself in binary archives and attribute trees
// and fills menus with layout choices. Restoring applies the edition's surround limits.
//
// Speakers are compared by normalised type (see aspeakerproperty.h): the list holds each speaker
// at most once when it is built with `addSpeaker`, and `operator==` ignores order. Changes are
// signalled to the dependents with message `kChanged`. No locks: an arrangement is changed on the
// thread that owns the object holding it; others read it only while the owner leaves it alone.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmArray;
class String;
class UMenu;
class ASpeakerProperty;

class ASpeakerArrangement : public CmObject {
public:
    CMOBJECT_CLASS(ASpeakerArrangement, CmObject)

    // The edition switches of surround arrangements are EditionKey::kSurround and
    // EditionKey::kSurroundSixChannelMax.

    static constexpr int32 kChanged = 1;

    // Layout type codes; 29 is not assigned and -1 means no known layout.
    enum Type : int32 {
        kNoType = -1,
        kMono = 0,
        kStereo = 1,
        kStereoSurround = 2,  // Ls Rs
        kStereoCenter = 3,    // Lc Rc
        kStereoSide = 4,      // Sl Sr
        kStereoCenterLfe = 5, // C Lfe
        kLRC = 6,
        kLRS = 7,
        kLRCLfe = 8,
        kLRSLfe = 9,
        kLRCS = 10,
        kQuadro = 11,
        kLRCSLfe = 12,
        kQuadroLfe = 13,
        k50 = 14,
        k51 = 15,
        k60Cine = 16,
        k60Music = 17,
        k61Cine = 18,
        k61Music = 19,
        k70Cine = 20,
        k70Music = 21,
        k71Cine = 22,
        k71Music = 23,
        k80Cine = 24,
        k80Music = 25,
        k81Cine = 26,
        k81Music = 27,
        k102 = 28,
        k122 = 30,
        kCube = 31,
        kBFormat = 32,
        kLastType = kBFormat,
    };

    // An empty list, then `setType` (type); -1 leaves it empty.
    explicit ASpeakerArrangement(int32 type = kNoType);
    // Copies of every speaker of other, in other's order.
    ASpeakerArrangement(const ASpeakerArrangement& other);
    ASpeakerArrangement& operator=(const ASpeakerArrangement& other) {
        assign(other);
        return *this;
    }
    ~ASpeakerArrangement() override;

    // Binary form: int32 count, then each speaker's int32 type, in list order. Reading stops at
    // the first speaker that does not read (a count beyond the archive's data, a cut archive) and
    // then fails, keeping the whole speakers read; a negative count fails with none.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // Attribute form: the integer list "Type" with the speaker types in list order.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new ASpeakerArrangement(*this); }

    // Copies other's speakers in order unless other is this or already equal; always signals.
    void assign(const ASpeakerArrangement& other);
    // Same count and every speaker found in other; order is ignored.
    bool operator==(const ASpeakerArrangement& other) const;
    bool operator!=(const ASpeakerArrangement& other) const { return !(*this == other); }

    int32 getSpeakerCount() const;
    // Null when index is out of range; no reference added.
    ASpeakerProperty* getSpeakerAt(int32 index) const;
    // The type of the speaker at index; kUndefined when index is out of range.
    int32 getSpeakerTypeAt(int32 index) const;
    // The first speaker whose normalised type equals type's, else -1.
    int32 indexOfSpeaker(int32 type) const;
    bool hasSpeaker(int32 type) const { return indexOfSpeaker(type) >= 0; }

    // Inserts at its sorted place unless present; always signals.
    void addSpeaker(int32 type);
    // Appends without duplicate check or sorting; signals.
    void appendSpeaker(int32 type);
    // Inserts without check at index (count appends); outside 0..count nothing; always signals.
    void insertSpeakerAt(int32 index, int32 type);
    // Removes the speaker `indexOfSpeaker` finds; signals nothing.
    void removeSpeaker(int32 type);
    // Removes by index and signals.
    void removeSpeakerAt(int32 index);
    // Moves an existing speaker to another valid index and signals; otherwise nothing.
    void moveSpeaker(int32 type, int32 newIndex);
    // Stable sort by speaker order (more than one speaker); signals.
    void sortSpeakers();
    // Removes all speakers and signals.
    void clear();

    // Replaces the list by the speakers of a layout type (nothing for -1, 29 or out of range).
    void setType(int32 type);
    // The layout type the list forms, or -1.
    int32 getType() const;
    // The translated display name of `getType`, null for -1.
    const char16* getName() const;
    // The display name (speakerText false) or the speaker text ("L R C") of a layout; null for
    // codes without a layout.
    static const char16* getTypeName(int32 type, bool speakerText = false);

    // count numbered speakers -1, -2, ...; 0 or less leaves the list empty. Signals.
    void setChannelCount(int32 count);
    // A list of count numbered speakers, as `setChannelCount` makes.
    static ASpeakerArrangement ofChannels(int32 count);
    int32 getNextSpeakerType() const;
    // Replaces every speaker repeating an earlier one by a new numbered speaker; true when any
    // was replaced (and then signals).
    bool renumberDuplicateSpeakers();

    // The plug-in speaker mask: the OR of the speakers' plug-in bits (numbered speaker k: bit k-1).
    void setPlugSpeakerMask(uint64 mask);
    uint64 getPlugSpeakerMask() const;
    // The channel mask of extensible Wave files (a lone Mono speaker gives 1; 0x1F and 0x2F are
    // reported as 0x10F). Numbered speakers set no bit: a file of them has mask 0, which readers
    // take as "no positions". Bits without a speaker are ignored when setting.
    void setFromChannelMask(uint32 mask);
    uint32 getChannelMask() const;

    // Each empties result and signals on it, then fills it (sorted, no repeats). The result may
    // be this arrangement or other.
    void getDifference(const ASpeakerArrangement& other, ASpeakerArrangement& result) const;
    void getIntersection(const ASpeakerArrangement& other, ASpeakerArrangement& result) const;
    void getUnion(const ASpeakerArrangement& other, ASpeakerArrangement& result) const;
    // Order-keeping forms for channel layouts that must not be re-sorted (the process graph's
    // busses): unite gives this list's speakers followed by other's speakers it lacks, intersect
    // the speakers of this list that other has, in this list's order. result may be this
    // arrangement or other; its list is replaced in that order (one signal).
    void unite(const ASpeakerArrangement& other, ASpeakerArrangement& result) const;
    void intersect(const ASpeakerArrangement& other, ASpeakerArrangement& result) const;

    // Appends layout choices (tag = layout type) to menu: with a source, the layouts that fit
    // into it; without, the edition's choices from minType to maxType (-1: no limit), the rarer
    // ones in a "More..." submenu. Always true.
    static bool buildMenu(UMenu& menu, const ASpeakerArrangement* source, int32 minType, int32 maxType);

private:
    enum SetOperation { kDifference, kIntersection, kUnion };

    // Empties result and signals on it, then inserts the speakers the operation keeps, with a
    // signal on result after each speaker examined.
    void combine(const ASpeakerArrangement& other, ASpeakerArrangement& result, SetOperation operation) const;
    // Replaces the list when the edition limits surround layouts; reports "SURROUND" when an
    // edition without surround drops channels.
    void applyEditionLimits();
    // Inserts at the sorted place unless present; no signal.
    void insertSorted(int32 type);
    void removeAllSpeakers();
    // Replaces the list by speakers of these types, in this order, and signals.
    void replaceSpeakers(const int32* types, int32 count);

    CmArray* speakers;
};
