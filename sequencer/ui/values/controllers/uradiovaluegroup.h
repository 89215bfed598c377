// `URadioValueGroup`, the controller of a set of switches of which exactly one is on, as the
// option buttons of a preference page. Adding a member makes the group its controller; a member
// edited on becomes the chosen one and the others go off; a member edited off while chosen is put
// back on. Every edit the group saw is passed on to the owner (when one is set), so the page still
// hears its switches. The group holds a reference on each member and lets go of the members'
// controller link when it goes.
//
// Values can also join without handing their controller over (`addValue`): the group is then
// only their dependent and ties them to an index value, a `UStringListValue` of the members'
// names (tag 100, the group its controller): the index set picks the member at it (a bracketed
// edit to its maximum), and a member turned on turns the others off and sets the index. The
// controller lookup answers the index value as "index" and a member by its position ("0", "1",
// ...). Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

#include <vector>

class UStringListValue;
class UValue;

class URadioValueGroup : public FController {
public:
    CMOBJECT_CLASS(URadioValueGroup, FController)

    URadioValueGroup();
    // The member list and the chosen member; the members keep the original as their controller.
    URadioValueGroup(const URadioValueGroup& other);
    ~URadioValueGroup() override;

    CmObject* clone() const override { return new URadioValueGroup(*this); }

    // Registers the group as the member's controller (keeping its tag). A member that is on, or
    // the first member, becomes the chosen one. False for null or a member already held.
    bool addMember(UValue* member);
    bool removeMember(UValue* member);
    int32 countMembers() const { return static_cast<int32>(members.size()); }
    UValue* getMember(int32 index) const;
    // The member that is on; null for an empty group.
    UValue* getChosen() const { return chosen; }
    // -1 for an empty group.
    int32 getChosenIndex() const;
    // Turns the member on and every other off (no edit is reported); false for a non-member.
    bool setChosen(UValue* member);
    bool setChosenIndex(int32 index);

    // Receives the edits of the owner's choice (not counted); null for none.
    void setOwner(CmObject* owner) { this->owner = owner; }
    CmObject* getOwner() const { return owner; }

    // A member's edit: the group keeps one switch on, then the owner hears the edit. From a value
    // joined by addValue or the index value: see above.
    void notify(CmObject* sender, int32 message) override;

    // The tag of the index value.
    static constexpr int32 kIndexTag = 100;
    // The lookup name of the index value.
    static constexpr const char8* kIndexName = "index";
    // Appends value (a reference of its own) as a member the group depends on, and its name to the
    // index value's entries; an empty name becomes the member's position ("%d").
    void addValue(UValue* value, const char16* memberName);
    // "index": the index value; a decimal position: that member; anything else null.
    UValue* getValueByName(const char8* memberName) const;
    UValue* findValue(const char8* memberName) override { return getValueByName(memberName); }
    // Made on first use; the group is its controller.
    UStringListValue* getIndexValue() const;
    int32 countValues() const { return static_cast<int32>(values.size()); }

private:
    int32 indexOf(const UValue* member) const;

    int32 indexOfValue(const CmObject* value) const;

    std::vector<UValue*> members;
    // The members joined by addValue, and the index value over them.
    std::vector<UValue*> values;
    mutable UStringListValue* indexValue = nullptr;
    UValue* chosen = nullptr;
    CmObject* owner = nullptr;
};
