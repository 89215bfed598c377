// The menus of `PLUXBusValue`: the choices a routing value offers, by category, as the strip's
// pop-ups, the send destinations and the single-category values show them. Every bus entry
// carries the bus id as its tag ("No Bus" 0), so the value's selection is the chosen entry's tag.
// Busses that would close a feedback loop are listed disabled (with the loop icon where the skin
// has one); long lists go into numbered submenus of 32 entries; the child busses of multi-channel
// busses follow them indented or in a submenu of their own.
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/routing/pluxbuscollection.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/core/iskinbitmaps.h"

namespace {

FTranslatedString kInputsText = {WideLiteralCache::instance()->wideString("Inputs"), nullptr};
FTranslatedString kMenuGroupsText = {WideLiteralCache::instance()->wideString("Groups"), nullptr};
FTranslatedString kMenuFxText = {WideLiteralCache::instance()->wideString("FX"), nullptr};
FTranslatedString kMenuOutputsText = {WideLiteralCache::instance()->wideString("Outputs"), nullptr};
FTranslatedString kSideChainsText = {WideLiteralCache::instance()->wideString("Side-chains"), nullptr};
FTranslatedString kFromToText = {WideLiteralCache::instance()->wideString("From %d to %d"), nullptr};
FTranslatedString kTitleFromToText = {WideLiteralCache::instance()->wideString("%s from %d to %d"), nullptr};

// The title of a submenu that holds child busses, and of a block submenu until it is retitled.
constexpr const char16* kBlankTitle = u" ";
// Child bus entries listed inline are indented by this.
constexpr const char16* kChildIndent = u"     ";
// Entries per block of a grouped list.
constexpr int32 kBlockSize = 32;
// From this estimated length on, a grouped category puts child busses into submenus.
constexpr int32 kNestingThreshold = 33;
// The filter of fillMenu that takes every category.
constexpr int32 kAllCategories = -1;

using List = std::vector<UMenuItem*>;

constexpr uint32 maskOf(int32 busType) {
    return 1u << busType;
}

UMenuItem* makeSeparator() {
    return new UCommandMenuItem(ConstString(UMenuItem::kSeparatorTitle), 0, nullptr);
}

bool isSeparatorItem(const UMenuItem* item) {
    return item->getTitle() == UMenuItem::kSeparatorTitle;
}

// No title, or the blank title of a submenu of child busses.
bool hasEmptyTitle(const UMenuItem* item) {
    return item->getTitle().isEmpty() || item->getTitle() == kBlankTitle;
}

// An entry that is counted in a block's "from .. to" title.
bool isRealEntry(const UMenuItem* item) {
    return !hasEmptyTitle(item) && !isSeparatorItem(item);
}

void setChecked(UMenuItem* item, bool on) {
    item->setChecked(on);
}

// The channel count of a bus's input or output pin 0.
int32 inputWidth(const PluxOpBus* bus) {
    return bus->getInputChannelCount();
}

int32 outputWidth(const PluxOpBus* bus) {
    return bus->getOutputChannelCount();
}

// A bus whose children are listed with it: at least two channels and child busses.
bool isMultiChannelBus(const PluxOpBus* bus) {
    return inputWidth(bus) >= 2 && bus->countChildBusses() > 0;
}

const char16* categoryTitleOf(uint32 kindMask) {
    switch (kindMask) {
    case maskOf(PLUXBusValue::kBusInputRecorder):
        return FTranslatedString::get(kInputsText);
    case maskOf(PLUXBusValue::kBusGroup):
        return FTranslatedString::get(kMenuGroupsText);
    case maskOf(PLUXBusValue::kBusFx):
        return FTranslatedString::get(kMenuFxText);
    case maskOf(PLUXBusValue::kBusOutput):
        return FTranslatedString::get(kMenuOutputsText);
    case maskOf(PLUXBusValue::kBusSideChain):
        return FTranslatedString::get(kSideChainsText);
    default:
        return nullptr;
    }
}

// The loop icon when the current skin description has the bitmap.
void setLoopIcon(UMenuItem* item) {
    ISkinBitmaps* bitmaps = ISkinBitmaps::instance();
    if (bitmaps && bitmaps->hasBitmapElement(PLUXBusValue::kLoopIconName))
        item->setIcon(ConstString(PLUXBusValue::kLoopIconName));
}

// Remembers the separator placed after a block of entries, so that it can be taken out again
// when nothing follows it: the menu never ends with a separator.
class PendingSeparator {
public:
    explicit PendingSeparator(UMenu* menu) : menu(menu) {}

    void place() {
        separator = makeSeparator();
        menu->insertItem(separator);
    }
    // A block placed entries after it.
    void clear() { separator = nullptr; }
    void removeIfPending() {
        if (separator) menu->removeItem(separator);
        separator = nullptr;
    }

private:
    UMenu* menu;
    UMenuItem* separator = nullptr;
};

// Takes the item at the front of the list into menu, or releases it when drop is set.
void consume(UMenu* menu, UMenuItem* item, bool drop) {
    if (drop)
        item->release();
    else
        menu->insertItem(item);
}

// The item that ends a block (boundary rule): a separator is kept or dropped and ends the block;
// any other item is appended together with a following item of empty title (its children's
// submenu); then a separator that comes next is consumed too. Answers the items consumed and
// counts the real entries among them into realCount.
size_t consumeBoundary(UMenu* menu, List& list, size_t at, bool dropSeparators, int32& realCount) {
    const size_t start = at;
    UMenuItem* item = list[at++];
    if (isSeparatorItem(item)) {
        consume(menu, item, dropSeparators);
        return at - start;
    }
    if (isRealEntry(item)) realCount++;
    menu->insertItem(item);
    if (at < list.size() && hasEmptyTitle(list[at])) menu->insertItem(list[at++]);
    if (at < list.size() && isSeparatorItem(list[at])) consume(menu, list[at++], dropSeparators);
    return at - start;
}

} // namespace

bool PLUXBusValue::isRoutable(const PluxOpBus* bus) {
    return bus && (bus->getBusFlag() & PLUXBusCollection::kRoutableFlag) != 0;
}

namespace {

// The entry of a bus: its name and id, checked when selected, disabled when it is not routable
// (when asked) or would close a feedback loop; a looping bus gets the loop icon when asked.
UMenuItem* makeBusEntry(const PLUXBusValue& value, PluxOpBus* bus, bool consultRoutable, bool loopIcon) {
    auto* item = new UCommandMenuItem(bus->getName(), bus->getBusId());
    setChecked(item, bus->getBusId() == value.getValue());
    const bool loops = value.wouldCreateLoop(bus);
    if (loops || (consultRoutable && !PLUXBusValue::isRoutable(bus))) item->setEnabled(false);
    if (loops && loopIcon) setLoopIcon(item);
    return item;
}

UMenuItem* makeNoBusEntry(const PLUXBusValue& value) {
    auto* item = new UCommandMenuItem(ConstString(PLUXBusValue::getNoBusText()), PLUXBusValue::kNoBus);
    setChecked(item, value.getSelectedBus() == nullptr);
    return item;
}

// A category's own submenu when grouped, else the menu itself.
UMenu* categoryTarget(UMenu* menu, FTranslatedString& title, bool grouped) {
    return grouped ? new UMenu(ConstString(FTranslatedString::get(title))) : menu;
}

// Ends a category started with categoryTarget: a grouped one is attached (or released when
// empty). Answers whether it placed entries.
bool finishCategory(UMenu* menu, UMenu* target, int32 placed) {
    if (target != menu) PLUXBusValue::attachCategory(menu, target);
    return placed > 0;
}

// A preview channel takes any input, whatever its width.
bool takesAnyInput(const PLUXChannel* channel) {
    return channel && channel->isTypeOf("PLUXPreviewAudioChannel");
}

} // namespace

bool PLUXBusValue::fillMenu(UMenu* menu, int32 filter, bool grouped) {
    if (!menu) return true;
    const int32 kind = getRoutingKind();
    const auto wants = [filter](int32 busType) { return filter == kAllCategories || filter == busType; };
    PendingSeparator pending(menu);

    if (kind == kKindAudioInput) {
        fillInputMenu(menu, grouped);
        return true;
    }
    if (kind == kKindFxOutput) {
        if (wants(kBusOutput)) addBusEntries(menu, maskOf(kBusOutput), grouped);
        return true;
    }
    if (kind != kKindSend && !isChannelOutputKind(kind)) return true;

    menu->insertItem(makeNoBusEntry(*this));
    pending.place();

    // A category in its own submenu when grouped (else straight into the menu).
    const auto addCategory = [&](int32 busType, FTranslatedString& title) {
        UMenu* target = categoryTarget(menu, title, grouped);
        const bool placed = finishCategory(menu, target, addBusEntries(target, maskOf(busType), grouped));
        if (placed) pending.clear();
        return placed;
    };
    // A category straight into the menu, followed by a separator when it placed entries.
    const auto addInline = [&](int32 busType) {
        if (addBusEntries(menu, maskOf(busType), grouped) <= 0) return;
        pending.clear();
        pending.place();
    };

    if (kind == kKindSend) {
        const PLUXChannel* owner = getChannel();
        const bool returnChannel = owner && (owner->getKind() == PLUXChannel::kKindFx ||
                                             owner->getKind() == PLUXChannel::kKindOutput);
        if (!returnChannel) {
            if (wants(kBusFx)) addInline(kBusFx);
            if (wants(kBusGroup)) addCategory(kBusGroup, kMenuGroupsText);
            if (wants(kBusOutput)) addCategory(kBusOutput, kMenuOutputsText);
        } else if (wants(kBusOutput)) {
            addInline(kBusOutput);
        }
    } else {
        if (wants(kBusOutput)) addInline(kBusOutput);
        if (wants(kBusGroup)) addCategory(kBusGroup, kMenuGroupsText);
    }
    if (wants(kBusSideChain) && addCategory(kBusSideChain, kSideChainsText)) return true;
    pending.removeIfPending();
    return true;
}

int32 PLUXBusValue::addBusEntries(UMenu* menu, uint32 kindMask, bool grouped) {
    if (getRoutingKind() == kKindAudioInput) return fillInputMenu(menu, grouped);
    List list;
    PLUXBusCollection* collection = getBusCollection();
    if (!menu || !collection) return 0;

    const PLUXChannel* owner = getChannel();
    const PluxOpBus* ownInput = owner ? owner->getInputBusOperator() : nullptr;
    const int32 count = collection->countBusses(kindMask);
    std::vector<PluxOpBus*> busses;
    busses.reserve(size_t(count > 0 ? count : 0));
    for (int32 i = 0; i < count; i++)
        busses.push_back(collection->findBusById(collection->busIdAt(kindMask, i)));
    const auto leftOut = [ownInput](const PluxOpBus* bus) { return !bus || bus == ownInput; };

    // Whether child busses go into submenus, the leading busses left out and the last position
    // that a group of children is followed by a separator before.
    bool childSubmenus = true;
    int32 leading = 0;
    int32 lastPosition = count - 1;
    if (grouped) {
        int32 estimate = count;
        bool countingLeading = true;
        for (int32 i = 0; i < count; i++) {
            PluxOpBus* bus = busses[size_t(i)];
            if (leftOut(bus)) {
                estimate--;
                if (countingLeading) leading++;
            } else {
                countingLeading = false;
            }
            // The own input bus is not listed, but its children are counted all the same.
            if (!bus || !isMultiChannelBus(bus)) continue;
            estimate += bus->countChildBusses();
            const PluxOpBus* previous = i > 0 ? busses[size_t(i - 1)] : nullptr;
            if (i > 0 && !(previous && isMultiChannelBus(previous))) estimate++;
            if (i < count - 1) estimate++;
        }
        childSubmenus = estimate >= kNestingThreshold;
        if (count > 0 && leftOut(busses[size_t(count - 1)])) lastPosition--;
    }

    const int32 selection = getValue();
    const bool loopIcon = kindMask != maskOf(kBusInputRecorder);
    // The previous group ended with a separator and no plain entry followed it.
    bool afterGroupSeparator = false;
    for (int32 i = 0; i < count; i++) {
        PluxOpBus* bus = busses[size_t(i)];
        if (leftOut(bus)) continue;
        if (!isRoutable(bus) && bus->getBusId() != selection) continue;
        UMenuItem* entry = makeBusEntry(*this, bus, true, loopIcon);
        if (!isMultiChannelBus(bus)) {
            list.push_back(entry);
            afterGroupSeparator = false;
            continue;
        }
        if (i > leading && !afterGroupSeparator) list.push_back(makeSeparator());
        list.push_back(entry);
        UMenu* childMenu = childSubmenus ? new UMenu(ConstString(kBlankTitle)) : nullptr;
        for (int32 c = 0; c < bus->countChildBusses(); c++) {
            PluxOpBus* child = bus->getChildBus(c);
            if (!child) continue;
            String title;
            if (!childSubmenus) title.append(kChildIndent);
            title.append(child->getName());
            auto* item = new UCommandMenuItem(title, child->getBusId());
            setChecked(item, child->getBusId() == selection);
            item->setEnabled(entry->isEnabled());
            if (childMenu)
                childMenu->insertItem(item);
            else
                list.push_back(item);
        }
        if (childMenu) list.push_back(childMenu);
        afterGroupSeparator = i < lastPosition;
        if (afterGroupSeparator) list.push_back(makeSeparator());
    }
    // Busses left out after the last group (not routable) would leave its separator at the end.
    if (!list.empty() && isSeparatorItem(list.back())) {
        list.back()->release();
        list.pop_back();
    }
    return distributeEntries(menu, list, categoryTitleOf(kindMask), grouped);
}

int32 PLUXBusValue::fillInputMenu(UMenu* menu, bool grouped) {
    const int32 width = getChannelWidth();
    if (!menu || width <= 0) return 0;
    const int32 before = menu->countItems();
    PendingSeparator pending(menu);
    menu->insertItem(makeNoBusEntry(*this));
    pending.place();

    if (addInputEntries(menu, width, grouped) > 0) {
        pending.clear();
        if (grouped) pending.place();
    }
    const auto addCategory = [&](int32 channelType, FTranslatedString& title) {
        UMenu* target = categoryTarget(menu, title, grouped);
        const int32 placed =
            addChannelOutputEntries(target, channelType, width, FTranslatedString::get(title), grouped);
        if (finishCategory(menu, target, placed)) pending.clear();
    };
    addCategory(PLUXChannel::kKindGroup, kMenuGroupsText);
    addCategory(PLUXChannel::kKindFx, kMenuFxText);
    addCategory(PLUXChannel::kKindOutput, kMenuOutputsText);
    pending.removeIfPending();
    return menu->countItems() - before;
}

int32 PLUXBusValue::addInputEntries(UMenu* menu, int32 channelCount, bool grouped) {
    PLUXBusCollection* collection = getBusCollection();
    if (!menu || !collection) return 0;
    const bool anyWidth = takesAnyInput(getChannel());
    const uint32 mask = maskOf(kBusInputRecorder);
    List list;
    const int32 count = collection->countBusses(mask);
    for (int32 i = 0; i < count; i++) {
        PluxOpBus* bus = collection->findBusById(collection->busIdAt(mask, i));
        if (!bus) continue;
        const int32 width = outputWidth(bus);
        if (width == channelCount || anyWidth || (width == 1 && channelCount == 2)) {
            list.push_back(makeBusEntry(*this, bus, false, false));
            continue;
        }
        UMenu* submenu = nullptr;
        for (int32 c = 0; c < bus->countChildBusses(); c++) {
            PluxOpBus* child = bus->getChildBus(c);
            if (!child || outputWidth(child) != channelCount) continue;
            if (!submenu) {
                if (inputWidth(bus) < 2) {
                    list.push_back(makeBusEntry(*this, bus, false, false));
                    break;
                }
                submenu = new UMenu(bus->getName());
                if (wouldCreateLoop(bus)) submenu->setEnabled(false);
            }
            submenu->insertItem(makeBusEntry(*this, child, false, false));
        }
        if (submenu) list.push_back(submenu);
    }
    return distributeEntries(menu, list, FTranslatedString::get(kInputsText), grouped);
}

int32 PLUXBusValue::addChannelOutputEntries(UMenu* menu, int32 channelType, int32 channelCount,
                                            const char16* title, bool grouped) {
    PLUXBusCollection* collection = getBusCollection();
    if (!menu || !collection) return 0;
    const uint32 mask = maskOf(kBusChannelRecorder);
    List list;
    const int32 count = collection->countBusses(mask);
    for (int32 i = 0; i < count; i++) {
        PluxOpBus* bus = collection->findBusById(collection->busIdAt(mask, i));
        if (!bus) continue;
        // The bus records the channel that its unit takes as its first source.
        PluxProcessUnit* unit = bus->getProcessUnit();
        PluxProcessUnit* source = unit && unit->countInputUnits() > 0 ? unit->getInputUnit(0) : nullptr;
        auto* processChannel = source && source->isTypeOf("PluxProcessChannel")
                                   ? static_cast<PluxProcessChannel*>(source)
                                   : nullptr;
        IProcessChannelOwner* owner = processChannel ? processChannel->getOwner() : nullptr;
        if (!owner || owner->getChannelKind() != channelType) continue;
        const int32 width = outputWidth(bus);
        if (width == channelCount || (width == 1 && channelCount == 2))
            list.push_back(makeBusEntry(*this, bus, false, true));
    }
    return distributeEntries(menu, list, title, grouped);
}

int32 PLUXBusValue::distributeEntries(UMenu* menu, List& list, const char16* title, bool grouped) {
    const int32 items = static_cast<int32>(list.size());
    if (!menu) {
        for (UMenuItem* item : list) item->release();
        list.clear();
        return 0;
    }
    if (list.empty()) return 0;

    if (!grouped) {
        // Everything in order; a separator that would end the list is dropped.
        const size_t last = list.size() - 1;
        for (size_t i = 0; i < list.size(); i++)
            consume(menu, list[i], list.size() > 1 && i == last && isSeparatorItem(list[i]));
        list.clear();
        return items;
    }

    int32 realCount = 0;
    size_t at = 0;
    // The first block straight into the menu, its last item keeping a separator after it.
    for (int32 placed = 0; at < list.size() && placed < kBlockSize - 1; placed++) {
        if (isRealEntry(list[at])) realCount++;
        menu->insertItem(list[at++]);
    }
    if (at < list.size()) at += consumeBoundary(menu, list, at, false, realCount);

    // The rest in numbered submenus of up to 32 items each.
    while (at < list.size()) {
        if (at == list.size() - 1) {
            menu->insertItem(list[at++]);
            break;
        }
        auto* block = new UMenu(ConstString(kBlankTitle));
        const int32 first = realCount + 1;
        for (int32 placed = 0; at < list.size(); placed++) {
            if (placed == kBlockSize - 1 || at == list.size() - 1) {
                at += consumeBoundary(block, list, at, true, realCount);
                break;
            }
            if (isRealEntry(list[at])) realCount++;
            block->insertItem(list[at++]);
        }
        String blockTitle;
        if (title)
            blockTitle.printf(FTranslatedString::get(kTitleFromToText), title, first, realCount);
        else
            blockTitle.printf(FTranslatedString::get(kFromToText), first, realCount);
        block->setTitle(blockTitle);
        menu->insertItem(block);
    }
    list.clear();
    return items;
}

int32 PLUXBusValue::attachCategory(UMenu* menu, UMenu* category) {
    if (!category) return 0;
    if (!menu || category->countItems() == 0) {
        category->release();
        return 0;
    }
    if (category->countItems() > 1) {
        menu->insertItem(category);
        return 1;
    }
    // One entry: it takes the category's place, named after both.
    UMenuItem* entry = category->getItem(0);
    entry->addRef();
    category->removeItemAt(0);
    String title(category->getTitle());
    title.append(u" - ");
    title.append(entry->getTitle());
    entry->setTitle(title);
    menu->insertItem(entry);
    category->release();
    return 1;
}
