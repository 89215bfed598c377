// `PLUXArrangementValue`: the option menu with which the user picks the speaker arrangement a
// plug-in in an insert slot works with. The insert slot owns one, bound to the slot's patcher
// operator, and acts on the user's pick.
//
// The menu is in tag mode. Tag 0 is "Default (<layout>)", the arrangement arriving at the slot
// (side 0: the output of the operator feeding the patcher; side 1: the patcher's own input).
// Tags 1 to 10 are the candidates derived from it that fit into it with fewer speakers (mono,
// centre, Lfe, stereo, its front, side and rear speakers, and it without Lfe, Center or both),
// each listed once; then a separator and 1000 "Open Routing Editor...". The value follows the
// plug-in's arrangement (-1 when no item shows it).
//
// The value observes the patcher and the feeding operator (holding a reference on each) and
// rebuilds its menu when the arriving arrangement changes. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/menus/umenuvalue.h"

class ASpeakerArrangement;
class PluxOperator;
class PluxOpPatcher;

class PLUXArrangementValue : public UMenuValue {
public:
    CMOBJECT_CLASS(PLUXArrangementValue, UMenuValue)

    enum Tag : int32 {
        kDefaultTag = 0,
        kMonoTag = 1,
        kCenterTag = 2,
        kLfeTag = 3,
        kStereoTag = 4,
        kFrontTag = 5,
        kSideTag = 6,
        kRearTag = 7,
        kNoLfeTag = 8,
        kNoLfeNoCenterTag = 9,
        kNoCenterTag = 10,
        kLastCandidateTag = kNoCenterTag,
        kRoutingEditorTag = 1000,
    };
    // The value's sides: what arrives at the slot, or the patcher's own input.
    enum Side : int32 { kArrivingSide = 0, kPatcherInputSide = 1 };

    // No patcher, side 0, both sides required.
    PLUXArrangementValue();
    // The patcher gets a reference and is observed; the feeding operator is taken at its first
    // change notification.
    PLUXArrangementValue(PluxOpPatcher* patcher, int32 side, bool requireBothSides);
    PLUXArrangementValue(const PLUXArrangementValue&) = delete;
    PLUXArrangementValue& operator=(const PLUXArrangementValue&) = delete;
    ~PLUXArrangementValue() override;

    // A value of its own (menu, observation) over the same patcher and side, with this value.
    CmObject* clone() const override;

    // Rebuilds the items from the arriving arrangement and tells the observers.
    void rebuildMenu();
    // 0 and the candidate of the current tag when it has a speaker; -1 otherwise.
    int32 getChosenArrangement(ASpeakerArrangement& out) const;
    // Selects the item matching the plug-in's arrangement, -1 when none does. Unless after a
    // rebuild, a current item that still matches is kept.
    void selectCurrent(bool afterRebuild);
    // The layout name of the choice (the default's or the plug-in's), composed labels built on
    // 7.1 Cine or 6.1 Music read without " Cine" and " Music".
    void toString(String& out) override;
    // Changes of the patcher (a new feeding operator is observed instead of the old one) and of
    // the feeding operator rebuild the menu and select.
    void notify(CmObject* sender, int32 message) override;
    // The tag of the first item whose candidate equals arrangement; -1 when none.
    int32 findTagOf(const ASpeakerArrangement& arrangement) const;

    // The candidate of a tag (1..10 derived from the default arrangement, 0 the default itself);
    // false and an empty out for any other tag.
    bool getCandidate(int32 tag, ASpeakerArrangement& out) const;
    // The arrangement arriving on the value's side; empty without the operator.
    void getDefaultArrangement(ASpeakerArrangement& out) const;
    // The plug-in's arrangement on a side: its output for side 1; for side 0 its input, or its
    // output when the input is empty. Empty without patcher or plug-in.
    void getPluginArrangement(int32 forSide, ASpeakerArrangement& out) const;

    PluxOpPatcher* getPatcher() const { return patcher; }
    PluxOperator* getSource() const { return source; }
    int32 getSide() const { return side; }
    bool isRequiringBothSides() const { return requireBothSides; }

private:
    // The label of a candidate (tag, arrangement) over the default arrangement.
    void labelOf(int32 candidateTag, const ASpeakerArrangement& candidate,
                 const ASpeakerArrangement& fallback, String& out) const;
    void setSource(PluxOperator* newSource);

    int32 side = kArrivingSide;
    bool requireBothSides = true;
    PluxOpPatcher* patcher = nullptr;
    PluxOperator* source = nullptr;
    String cineSuffix;
    String musicSuffix;
};
