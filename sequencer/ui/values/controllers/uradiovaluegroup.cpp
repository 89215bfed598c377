/*
 * Keeps a set of switches exclusive, in two separate ways that share one notify. Values in the
 * member list have the group as controller, and the chosen pointer records which one is on. Values
 * in the second list are only observed, and an index value made on demand mirrors which of them is
 * on. An edit enters through notify, which first tries the observed values and the index, then the
 * member list, and passes to the owner what the first part did not consume.
 */
#include "sequencer/ui/values/controllers/uradiovaluegroup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CMOBJECT_REGISTER(URadioValueGroup, FController, 0)

URadioValueGroup::URadioValueGroup() = default;

URadioValueGroup::URadioValueGroup(const URadioValueGroup& other)
    : FController(other), members(other.members), chosen(other.chosen), owner(other.owner) {
    // The copied list needs references of its own. The values joined by addValue and the index
    // value are not copied, so a copy starts without them.
    for (UValue* member : members) member->addRef();
}

URadioValueGroup::~URadioValueGroup() {
    for (UValue* value : values) {
        // The value may outlive the group, so the dependent link has to go before the reference
        // does.
        value->removeDependent(this);
        value->release();
    }
    if (indexValue) {
        // Another holder may keep the index value alive, so its link to the group is cut first.
        indexValue->setController(nullptr, kIndexTag, false);
        indexValue->release();
    }
    for (UValue* member : members) {
        // Only a link that still points here is cleared: a copied group lists members whose
        // controller is the original, and a member may have been given another controller since.
        if (member->getController() == this) member->setController(nullptr, member->getTag(), false);
        member->release();
    }
}

int32 URadioValueGroup::indexOf(const UValue* member) const {
    for (size_t i = 0; i < members.size(); i++)
        if (members[i] == member) return static_cast<int32>(i);
    return -1;
}

bool URadioValueGroup::addMember(UValue* member) {
    if (!member || indexOf(member) >= 0) return false;
    member->addRef();
    members.push_back(member);
    member->setController(this, member->getTag(), false);
    // The first member is turned on even if it arrives off, so a group with members has a chosen
    // one. A later member that arrives on takes over: with A on, adding B with value 1 turns A
    // off.
    if (!chosen || member->getValue() != 0)
        setChosen(member);
    else
        member->setValue(0);
    return true;
}

bool URadioValueGroup::removeMember(UValue* member) {
    const int32 index = indexOf(member);
    if (index < 0) return false;
    // Erased before a successor is chosen, so setChosen neither picks nor changes the member that
    // is leaving.
    members.erase(members.begin() + index);
    if (member->getController() == this) member->setController(nullptr, member->getTag(), false);
    if (chosen == member) {
        chosen = nullptr;
        if (!members.empty()) setChosen(members.front());
    }
    // Comes last, since this may be the last reference and the member is still used above.
    member->release();
    return true;
}

UValue* URadioValueGroup::getMember(int32 index) const {
    if (index < 0 || index >= countMembers()) return nullptr;
    return members[size_t(index)];
}

int32 URadioValueGroup::getChosenIndex() const {
    return chosen ? indexOf(chosen) : -1;
}

bool URadioValueGroup::setChosen(UValue* member) {
    if (indexOf(member) < 0) return false;
    chosen = member;
    // With members A, B and C, choosing C sets them to 0, 0 and 1.
    for (UValue* each : members) each->setValue(each == member ? 1 : 0);
    return true;
}

bool URadioValueGroup::setChosenIndex(int32 index) {
    // An index out of range gives a null member, which setChosen refuses.
    return setChosen(getMember(index));
}

UStringListValue* URadioValueGroup::getIndexValue() const {
    if (!indexValue) {
        indexValue = new UStringListValue;
        // The const_cast is needed because the index value is made lazily from a const getter but
        // takes the group as a mutable controller.
        indexValue->setController(const_cast<URadioValueGroup*>(this), kIndexTag, false);
    }
    return indexValue;
}

int32 URadioValueGroup::indexOfValue(const CmObject* value) const {
    for (size_t i = 0; i < values.size(); i++)
        if (values[i] == value) return static_cast<int32>(i);
    return -1;
}

void URadioValueGroup::addValue(UValue* value, const char16* memberName) {
    if (!value) return;
    value->addRef();
    values.push_back(value);
    value->addDependent(this);
    String entry;
    if (memberName && *memberName) {
        entry.assign(memberName);
    } else {
        char8 number[16];
        // The value is already in the list, so its position is the count less one: the third value
        // gets "2".
        std::snprintf(number, sizeof number, "%d", countValues() - 1);
        entry.assign(number);
    }
    getIndexValue()->append(entry.text16());
}

UValue* URadioValueGroup::getValueByName(const char8* memberName) const {
    // An empty name has to be refused here, because strtol would read it as 0 with nothing left
    // over and so answer the first value.
    if (!memberName || !*memberName) return nullptr;
    if (std::strcmp(memberName, kIndexName) == 0) return getIndexValue();
    char8* end = nullptr;
    const long position = std::strtol(memberName, &end, 10);
    // The whole name must be a number: "2" gives the third value, while "2x" stops at the x and
    // gives null.
    if (*end != 0 || position < 0 || position >= countValues()) return nullptr;
    return values[size_t(position)];
}

void URadioValueGroup::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged && (sender == indexValue || indexOfValue(sender) >= 0)) {
        if (sender == indexValue) {
            const int32 index = indexValue->getValue();
            // An index outside the list picks nothing and leaves the values as they are.
            if (index >= 0 && index < countValues()) {
                UValue* member = values[size_t(index)];
                member->beginEdit();
                member->getPlug()->setValueEdited(member->getMax());
                member->endEdit(true);
            }
            return;
        }
        auto* member = static_cast<UValue*>(sender);
        // A value that went off changes nothing: unlike a chosen member in the other list, it is
        // not turned on again, and the index stays where it was.
        if (member->getValue() <= member->getMin()) return;
        for (UValue* each : values)
            if (each != member) each->setValue(each->getMin());
        getIndexValue()->setValue(indexOfValue(member));
        return;
    }
    auto* member = static_cast<UValue*>(nullptr);
    for (UValue* each : members)
        if (each == sender) member = each;
    if (member && message == UValue::kChanged) {
        if (member->getValue() != 0)
            setChosen(member);
        else if (member == chosen)
            member->setValue(1);
    }
    // Runs after the switches are settled, so the owner sees the corrected state. Messages from
    // senders that are not members get here too.
    if (owner) owner->notify(sender, message);
}
