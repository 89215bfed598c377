// `URadioValueGroup`, the controller of a set of switches of which exactly one is on, as the
// option buttons of a preference page. Adding a member makes the group its controller; a member
// edited on becomes the chosen one and the others go off; a member edited off while chosen is put
// back on. Every edit the group saw is passed on to the owner (when one is set), so the page still
// hears its switches. The group holds a reference on each member and lets go of the members'
// controller link when it goes. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

#include <vector>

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

    // A member's edit: the group keeps one switch on, then the owner hears the edit.
    void notify(CmObject* sender, int32 message) override;

private:
    int32 indexOf(const UValue* member) const;

    std::vector<UValue*> members;
    UValue* chosen = nullptr;
    CmObject* owner = nullptr;
};
