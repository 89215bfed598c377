#include "sequencer/ui/values/controllers/uradiovaluegroup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(URadioValueGroup, FController, 0)

URadioValueGroup::URadioValueGroup() = default;

URadioValueGroup::URadioValueGroup(const URadioValueGroup& other)
    : FController(other), members(other.members), chosen(other.chosen), owner(other.owner) {
    for (UValue* member : members) member->addRef();
}

URadioValueGroup::~URadioValueGroup() {
    for (UValue* member : members) {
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
    if (!chosen || member->getValue() != 0)
        setChosen(member);
    else
        member->setValue(0);
    return true;
}

bool URadioValueGroup::removeMember(UValue* member) {
    const int32 index = indexOf(member);
    if (index < 0) return false;
    members.erase(members.begin() + index);
    if (member->getController() == this) member->setController(nullptr, member->getTag(), false);
    if (chosen == member) {
        chosen = nullptr;
        if (!members.empty()) setChosen(members.front());
    }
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
    for (UValue* each : members) each->setValue(each == member ? 1 : 0);
    return true;
}

bool URadioValueGroup::setChosenIndex(int32 index) {
    return setChosen(getMember(index));
}

void URadioValueGroup::notify(CmObject* sender, int32 message) {
    auto* member = static_cast<UValue*>(nullptr);
    for (UValue* each : members)
        if (each == sender) member = each;
    if (member && message == UValue::kChanged) {
        if (member->getValue() != 0)
            setChosen(member);
        else if (member == chosen)
            member->setValue(1);
    }
    if (owner) owner->notify(sender, message);
}
