/*
 * Keeps an ordered list of items and a list of variants, and turns them into subviews, a menu and
 * a stored setup. A currentVariant of -1 means that the items are shown; 0 or more picks the one
 * variant that takes their place. Menu choices, presets and stored attributes change hidden flags,
 * sizes, order or currentVariant, and updateLayout then rebuilds all subviews from that state. The
 * items are owned, while the view and its layout record are borrowed between attachView and
 * detachView. Without a view the state can still change, but updateLayout does nothing.
 */
#include "sequencer/ui/layout/ucustomviewsettings.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/layout/ucustomview.h"
#include "sequencer/ui/layout/ucustomviewsetupcontroller.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

CMOBJECT_REGISTER(UCustomSettingsItem, CmObject, 0)
CMOBJECT_REGISTER(UCustomViewSettings, CmObject, 0)

namespace {

TRANSLATED(kCustomizeViewText, "Customize View");
TRANSLATED(kShowAllText, "Show All");
TRANSLATED(kDefaultText, "Default");
TRANSLATED(kSetupMenuText, "Setup...");
TRANSLATED(kSetupTitleText, "Setup");

// The window style the setup dialog runs with.
constexpr uint32 kSetupWindowStyle = 0x2000;

// The search goes on below a view that was found, so custom views inside other custom views are
// listed too.
void collectCustomViews(UView& root, std::vector<UView*>& found) {
    for (int32 i = 0; i < root.countSubViews(); i++) {
        UView* child = root.getSubViewAt(i);
        if (!child) continue;
        if (child->isTypeOf(UCustomViewSettings::kCustomViewClass)) found.push_back(child);
        collectCustomViews(*child, found);
    }
}

// A whole number stored under the key; a NaN or an infinity reads as missing, never as a value.
bool readWhole(const FAttributes& attributes, const char8* key, int64& out) {
    double number = 0;
    // The float read serves as the test for a usable number; the result itself comes from getInt.
    if (!attributes.getFloat(key, number) || !std::isfinite(number)) return false;
    return attributes.getInt(key, out);
}

} // namespace

UCustomSettingsItem::UCustomSettingsItem(const String& name, const String& title, const String& condition,
                                         int32 style)
    : name(name), title(title), condition(condition), style(style) {}

UCustomViewSettings::UCustomViewSettings(const String& name, const String& title)
    : name(name), title(title) {}

UCustomViewSettings::UCustomViewSettings(const UCustomViewSettings& other)
    : CmObject(other), name(other.name), title(other.title), style(other.style), complete(other.complete),
      currentVariant(other.currentVariant), view(other.view), layout(other.layout) {
    adapter.setTarget(other.adapter.getTarget());
    // The items are copied one by one, so hiding or resizing an item in the copy leaves the
    // original's items alone. The view and layout pointers are shared as they are.
    for (UCustomSettingsItem* item : other.items) items.push_back(new UCustomSettingsItem(*item));
    for (UCustomSettingsItem* item : other.variantItems)
        variantItems.push_back(new UCustomSettingsItem(*item));
}

UCustomViewSettings::~UCustomViewSettings() {
    for (UCustomSettingsItem* item : items) item->release();
    for (UCustomSettingsItem* item : variantItems) item->release();
    adapter.setTarget(nullptr);
}

tresult UCustomViewSettings::queryInterface(const TUID& id, void** obj) {
    // Requests for the controller interface go to the adapter, which stands in front of the
    // attached controller; a null obj is left to the base class.
    if (obj && id == IController::iid) return adapter.queryInterface(id, obj);
    return CmObject::queryInterface(id, obj);
}

void UCustomViewSettings::addItem(UCustomSettingsItem* item) {
    // The list takes over the caller's reference: none is added here, and the destructor releases
    // each item.
    if (item) items.push_back(item);
}

void UCustomViewSettings::addVariantItem(UCustomSettingsItem* item) {
    if (item) variantItems.push_back(item);
}

void UCustomViewSettings::setComplete() {
    complete = true;
    initialized();
}

UCustomSettingsItem* UCustomViewSettings::getItem(int32 index) const {
    return index >= 0 && index < countItems() ? items[static_cast<size_t>(index)] : nullptr;
}

int32 UCustomViewSettings::indexOfItem(const UCustomSettingsItem* item) const {
    // Compares pointers, not names, so a copy of an item is not found; null or a foreign item
    // gives -1.
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : static_cast<int32>(found - items.begin());
}

UCustomSettingsItem* UCustomViewSettings::getVariantItem(int32 index) const {
    return index >= 0 && index < countVariantItems() ? variantItems[static_cast<size_t>(index)] : nullptr;
}

void UCustomViewSettings::attachView(UView* newView, IController* controller, URowColumnLayout* record) {
    // No reference is taken on the view or the record, so whoever attached them must call
    // detachView before they go away.
    view = newView;
    layout = record;
    adapter.setTarget(controller);
}

void UCustomViewSettings::detachView() {
    // The adapter keeps its controller here; only the pointers into the view are dropped.
    view = nullptr;
    layout = nullptr;
}

bool UCustomViewSettings::isItemAvailable(const UCustomSettingsItem& item) {
    // An item without a condition is available even when there is no wizard; one with a condition
    // is not, because nothing can evaluate it.
    if (item.getCondition().isEmpty()) return true;
    UIWizard* wizard = UIWizard::current();
    if (!wizard) return false;
    const std::string expression = item.getCondition().text8();
    return wizard->evaluateCondition(expression.c_str(), &adapter);
}

bool UCustomViewSettings::getItemShortcut(const UCustomSettingsItem&, UKeyCode&) {
    return false;
}

// --- Stored setups ----------------------------------------------------------------------------

bool UCustomViewSettings::storeItems(FAttributes& attributes) {
    for (size_t i = 0; i < items.size(); i++) {
        UCustomSettingsItem& item = *items[i];
        auto* entry = new FAttributes;
        if (item.isHidden()) entry->setInt(kHiddenKey, 1);
        if (item.isSizable()) {
            // A hidden item has no view to measure: its remembered size is kept instead, so a
            // width the user gave it comes back when it is shown after the next start.
            int32 size = getItemSize(item);
            if (size < 0) size = item.getSize();
            entry->setInt(kDynamicSizeKey, size);
        }
        // The order is the index in the whole list, hidden items included, so a hidden item
        // returns to its old place.
        entry->setInt(kOrderKey, static_cast<int64>(i));
        const std::string key = item.getName().text8();
        attributes.setObject(key.c_str(), entry, true);
    }
    return true;
}

bool UCustomViewSettings::restoreItems(FAttributes& attributes) {
    // The new order has one slot per item: an order outside the list cannot be a full
    // arrangement of these items, so it keeps the current order (and allocates nothing more).
    std::vector<UCustomSettingsItem*> order(items.size(), nullptr);
    // completeOrder turns false as soon as the stored orders cannot replace the list; unchanged
    // stays true while they match it. Either result leaves the order alone, but hidden flags and
    // sizes are taken over in both cases.
    bool completeOrder = true;
    bool unchanged = true;
    int64 position = 0;
    // With items A, B, C and stored orders 1, 0, 2 the slots become B, A, C, which is the new
    // list. With 1, 1, 2 item B finds slot 1 taken, so the order stays A, B, C.
    for (UCustomSettingsItem* item : items) {
        const std::string key = item->getName().text8();
        FAttributes* entry = attributes.getAttributes(key.c_str());
        if (!entry) {
            // An item the stored setup does not know, such as one added to the skin later, keeps
            // its state and makes the whole list keep its order.
            completeOrder = false;
            continue;
        }
        int64 hidden = 0;
        // A missing or unusable entry means shown, and a fixed item stays visible whatever was
        // stored.
        item->setHidden(readWhole(*entry, kHiddenKey, hidden) && hidden > 0 && !item->isFixed());
        if (item->isSizable()) {
            int64 size = 0;
            if (!readWhole(*entry, kDynamicSizeKey, size)) size = 0;
            // The range is limited before the cast, so a huge stored number cannot wrap round. A
            // size of 0 lets buildItemViews use the template's own size.
            item->setSize(static_cast<int32>(std::clamp<int64>(size, 0, kMaxItemSize)));
        }
        int64 stored = 0;
        if (!readWhole(*entry, kOrderKey, stored)) {
            completeOrder = false;
        } else {
            // A negative order is read as 0, and the slot test below then decides whether that
            // place is still free.
            const int64 slot = std::max<int64>(stored, 0);
            if (slot >= static_cast<int64>(order.size()) || order[static_cast<size_t>(slot)])
                completeOrder = false;
            else
                order[static_cast<size_t>(slot)] = item;
            if (stored != position) {
                unchanged = false;
                // A stored order that moves a fixed item is refused as a whole rather than applied
                // in part.
                if (item->isFixed()) completeOrder = false;
            }
        }
        position++;
    }
    // At this point each item has taken a slot of its own, and there are as many slots as items,
    // so clearing the list loses none of them.
    if (completeOrder && !unchanged) {
        items.clear();
        for (UCustomSettingsItem* item : order)
            if (item) items.push_back(item);
    }
    // Restoring always returns to the items. loadSetup therefore reads the stored variant after
    // this call, not before it.
    currentVariant = -1;
    return true;
}

void UCustomViewSettings::loadSetup() {
    // The name is the group under which the setup is stored, so settings without a name are
    // neither loaded nor saved.
    if (name.isEmpty()) return;
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return;
    const std::string group = name.text8();
    auto* stored = dynamic_cast<FAttributes*>(pool->getObject(group.c_str(), kSetupObject, "FAttributes", 0));
    if (!stored) return;
    restoreItems(*stored);
    int64 variant = 0;
    // A variant this skin does not offer is not taken.
    if (readWhole(*stored, kVariantKey, variant) && variant >= -1 && variant < countVariantItems())
        currentVariant = static_cast<int32>(variant);
}

void UCustomViewSettings::saveSetup() {
    if (name.isEmpty()) return;
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return;
    auto* setup = new FAttributes;
    storeItems(*setup);
    setup->setInt(kVariantKey, currentVariant);
    const std::string group = name.text8();
    pool->setObject(group.c_str(), kSetupObject, setup, 0);
}

// The set holds the items but not the current variant, unlike what saveSetup writes, and the
// caller receives the reference to it.
FAttributes* UCustomViewSettings::createAttributes() {
    auto* attributes = new FAttributes;
    if (storeItems(*attributes)) return attributes;
    attributes->release();
    return nullptr;
}

bool UCustomViewSettings::applyAttributes(FAttributes* attributes) {
    if (!attributes) return false;
    restoreItems(*attributes);
    updateLayout();
    notifyChanged(1);
    return true;
}

// --- Visibility and the layout ------------------------------------------------------------------

void UCustomViewSettings::setItemVisible(UCustomSettingsItem* item, bool show, bool broadcast) {
    if (!item) return;
    if (show) {
        item->setHidden(false);
    } else {
        if (!item->isHidden()) {
            const auto visible =
                std::count_if(items.begin(), items.end(),
                              [](const UCustomSettingsItem* entry) { return !entry->isHidden(); });
            // The last item that is not hidden stays, so the view cannot be emptied: with two
            // items, one of them hidden, hiding the other ends here without a broadcast or a new
            // layout.
            if (visible == 1) return;
        }
        item->setHidden(true);
    }
    // The size is read from the item's subview, so this has to happen before updateLayout removes
    // the subviews.
    if (item->isHidden() && item->isSizable()) item->setSize(getItemSize(*item));
    // Items of the same family in the custom views of all desktop windows follow. The receivers
    // call this method with broadcast false, so the message is not sent on again.
    if (broadcast && !item->getFamily().isEmpty()) {
        std::vector<UView*> found;
        if (UDesktop* desktop = UDesktop::instance())
            for (int32 i = 0; i < desktop->getWindowCount(); i++)
                if (UWindow* window = desktop->getWindowAt(i)) collectCustomViews(*window, found);
        FMessenger* messenger = FMessenger::instance();
        for (UView* target : found) {
            if (!messenger) break;
            auto* message = new FMessage(kShowFamilyMessage);
            message->setString(kFamilyNameKey, item->getFamily());
            message->setInt(kShowKey, show ? 1 : 0);
            messenger->postMessage(target, message);
        }
    }
    updateLayout();
}

int32 UCustomViewSettings::getItemSize(const UCustomSettingsItem& item) const {
    // -1 stands for a size that cannot be measured, which keeps it apart from a real size of 0.
    if (!view || !view->isTypeOf(kCustomViewClass)) return -1;
    const auto sizeOf = [this](const String& wanted) -> int32 {
        if (wanted.isEmpty()) return -1;
        for (int32 i = 0; i < view->countSubViews(); i++) {
            auto* child = dynamic_cast<UBaseView*>(view->getSubViewAt(i));
            if (child && child->getName() == wanted)
                return isVertical() ? child->getClientHeight() : child->getClientWidth();
        }
        return -1;
    };
    // createItemView may have used the alternative template, in which case the subview carries
    // that name. The size is the height in a column and the width in a row.
    const int32 size = sizeOf(item.getName());
    return size >= 0 ? size : sizeOf(item.getAlternative());
}

UView* UCustomViewSettings::createItemView(const UCustomSettingsItem& item, IController* controller) {
    // An item can name a controller of its own, which is looked up in the given one. When that
    // fails, the view is made with the given controller.
    if (!item.getController().isEmpty() && controller) {
        const std::string key = item.getController().text8();
        if (FUnknown* object = controller->getObject(key.c_str())) {
            IController* child = nullptr;
            if (object->queryInterface(IController::iid, reinterpret_cast<void**>(&child)) == kResultOk &&
                child) {
                child->release(); // the controller keeps it alive
                controller = child;
            }
        }
    }
    UIWizard* wizard = UIWizard::current();
    if (!wizard) return nullptr;
    const std::string primary = item.getName().text8();
    UView* made = primary.empty() ? nullptr : wizard->createViewFromTemplate(primary.c_str(), controller);
    if (!made && !item.getAlternative().isEmpty()) {
        const std::string second = item.getAlternative().text8();
        made = wizard->createViewFromTemplate(second.c_str(), controller);
    }
    // Every template view of a sizable item gets its handle here, whether it was made for the list
    // or as a variant.
    if (made && item.isSizable()) UCustomView::addSizeHandle(made, isVertical());
    return made;
}

void UCustomViewSettings::buildItemViews() {
    if (!view) return;
    FRect placed;
    bool first = true;
    // The loop runs over a copy of the list, because creating a view calls into code that could
    // change the list and invalidate the iterators.
    for (UCustomSettingsItem* item : std::vector<UCustomSettingsItem*>(items)) {
        if (item->isHidden() || !isItemAvailable(*item)) continue;
        UView* made = createItemView(*item, adapter.getTarget());
        if (!made) continue;
        if (item->isSizable()) {
            // A remembered size replaces the template's along the layout direction; the other
            // dimension stays as the template has it.
            if (item->getSize() > 0) {
                FRect frame = made->getFrameRect().rect;
                if (isVertical())
                    frame.bottom = frame.top + item->getSize();
                else
                    frame.right = frame.left + item->getSize();
                made->setSize(URect(frame), false);
            }
            // The size is read back from the view, so the item holds what it really got, including
            // the template's size when nothing was remembered.
            item->setSize(isVertical() ? made->getClientHeight() : made->getClientWidth());
        }
        FRect frame(0, 0, made->getClientWidth(), made->getClientHeight());
        // Each view starts where the ones before it end. In a row, views 100 and 60 wide lie at 0
        // to 100 and 100 to 160, and placed then spans 0 to 160.
        if (!first)
            frame.moveTo(isVertical() ? FPoint(placed.left, placed.bottom)
                                      : FPoint(placed.right, placed.top));
        made->setSize(URect(frame), false);
        view->addSubView(made);
        if (first)
            placed = frame;
        else
            placed.join(frame);
        first = false;
    }
    // The record runs last, when all subviews are in, and settles their final places.
    if (layout) layout->layout(*view);
}

void UCustomViewSettings::sendResetState() {
    IController* controller = adapter.getTarget();
    if (!UIWizard::current() || !controller) return;
    FMessage reset(UExpandView::kResetStateMessage);
    reset.setObject(UExpandView::kParentAttribute, view, 0);
    auto* names = new CmLinkedList;
    names->setOwnership(CmContainer::kOwning);
    // The controller is told the names that are about to be shown: the one variant, or all items
    // not hidden. Conditions are not evaluated here, so the list can name an item that
    // buildItemViews leaves out.
    if (UCustomSettingsItem* variant = currentVariant >= 0 ? getVariantItem(currentVariant) : nullptr) {
        names->add(new CmString(variant->getName()));
    } else if (currentVariant < 0) {
        for (UCustomSettingsItem* item : items)
            if (!item->isHidden()) names->add(new CmString(item->getName()));
    }
    reset.setObject(kItemNamesKey, names, 1);
    controller->handleMessage(&reset);
}

void UCustomViewSettings::updateLayout() {
    if (!view) return;
    // The controller hears of the reset while the old subviews still exist, before they are
    // removed below.
    sendResetState();
    UWindow* window = view->getWindow();
    // The earlier state is remembered and put back at the end, so that a call made while updates
    // are already being collected does not end that collection early.
    const bool wasCollecting = window && window->isCollectingUpdates();
    if (window) window->collectUpdates(true);
    view->removeAllSubViews();
    // Settings that offer variants but no items have nothing to show at -1, so the first variant
    // is taken.
    if (items.empty() && currentVariant < 0) currentVariant = 0;
    if (currentVariant < 0) {
        buildItemViews();
    } else {
        UCustomSettingsItem* variant = getVariantItem(currentVariant);
        if (UView* made = variant ? createItemView(*variant, adapter.getTarget()) : nullptr) {
            const FRect& current = view->getFrameRect().rect;
            const FRect wanted(current.left, current.top, current.left + made->getClientWidth(),
                               current.top + made->getClientHeight());
            // The view takes on the variant's size with its top left corner kept: a view at (10,
            // 10) with a 300 x 80 variant ends at (310, 90). The parent is asked to do it where
            // there is one, so that it can arrange its other subviews too.
            if (wanted != current) {
                if (UView* parent = view->getParent())
                    parent->setSubViewSize(view, URect(wanted), true);
                else
                    view->setSize(URect(wanted), true);
            }
            view->addSubView(made);
        }
        variantShown();
    }
    view->invalidate();
    // The window is fitted after the new subviews are in place, since its size follows from them,
    // and before collecting ends.
    if ((style & kSizeWindow) && window) window->sizeToContent(0, 0);
    if (window) window->collectUpdates(wasCollecting);
}

// --- The menu -----------------------------------------------------------------------------------

UMenu* UCustomViewSettings::buildMenu() {
    auto* menu = new UMenu(String(FTranslatedString::get(kCustomizeViewText)));
    menu->setTag(kMenuTag);
    const bool noVariant = currentVariant < 0;
    bool allShown = noVariant;
    int32 position = 0;
    for (UCustomSettingsItem* item : items) {
        // Skipped items are counted as well, so a tag is always the list index plus 1. If the
        // first of two items is fixed, the second still gets tag 2, and onMenuTag reads it back as
        // index 1.
        position++;
        if (item->isFixed() || !isItemAvailable(*item)) continue;
        UMenuItem* entry = menu->addItem(item->getTitle(), position, this);
        if (!entry) continue;
        UKeyCode key;
        if (getItemShortcut(*item, key)) entry->setKey(key);
        // While a variant is showing, no item is checked, which also leaves "Show All" enabled as
        // the way back to the items.
        const bool shown = noVariant && !item->isHidden();
        entry->setChecked(shown);
        if (!shown) allShown = false;
    }
    // position counts the whole list, so these two entries appear even when every item is fixed or
    // unavailable.
    if (position > 0) {
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        if (UMenuItem* entry = menu->addItem(String(FTranslatedString::get(kShowAllText)), kShowAllTag, this))
            entry->setEnabled(!allShown);
        menu->addItem(String(FTranslatedString::get(kDefaultText)), kDefaultTag, this);
    }
    if (!variantItems.empty()) {
        if (menu->countItems() > 0) menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        for (int32 j = 0; j < countVariantItems(); j++)
            if (UMenuItem* entry = menu->addItem(variantItems[static_cast<size_t>(j)]->getTitle(),
                                                 kFirstVariantTag + j, this))
                entry->setChecked(j == currentVariant);
    }
    // The stored presets of the settings' name, the first kMaxPresets of them.
    if (FPresetList* presets = presetList()) {
        // The limit keeps the tags inside the range that onMenuTag accepts for presets.
        const int32 count = std::min(presets->countPresets(false), kMaxPresets);
        if (count > 0) menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        for (int32 k = 0; k < count; k++) {
            const char16* presetName = presets->getPresetName(k);
            // A preset without a name still gets its entry, so the tags stay in step with the
            // preset indexes.
            menu->addItem(String(presetName ? presetName : u""), kFirstPresetTag + k, this);
        }
    }
    UIWizard* wizard = UIWizard::current();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    // The entry appears only if the skin has the template from which the dialog is built.
    if (description && description->findTemplate(kSetupTemplate)) {
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        menu->addItem(String(FTranslatedString::get(kSetupMenuText)), kSetupTag, this);
    }
    return menu;
}

void UCustomViewSettings::popupMenu(const UPoint& where) {
    if (!view || !adapter.getTarget()) return;
    // A choice in the menu can change the layout or detach the view. The local pointer and its
    // reference keep the view alive until popup returns, even if the member has become null by
    // then.
    UView* shown = view;
    shown->addRef();
    UMenu* menu = buildMenu();
    menu->popup(where, -1, nullptr, UMenu::kNoDefaultTag, nullptr, shown);
    menu->release();
    shown->release();
}

int32 UCustomViewSettings::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UMenuItem::kSelectMessage)) {
        auto* entry = dynamic_cast<UMenuItem*>(message->getObject(UMenuItem::kItemAttribute));
        if (!entry) return 0;
        onMenuTag(entry->getTag());
        return 1;
    }
    if (message->isMessage(kShowFamilyMessage)) {
        const char16* family = message->getString(kFamilyNameKey);
        const String wanted(family ? family : u"");
        const bool show = message->getInt(kShowKey) == 1;
        // Runs over a copy for the same reason as the building of views: setItemVisible rebuilds
        // the layout. Passing false stops the change from being posted again.
        for (UCustomSettingsItem* item : std::vector<UCustomSettingsItem*>(items))
            if (item->getFamily() == wanted) setItemVisible(item, show, false);
        return 1;
    }
    return 0;
}

void UCustomViewSettings::onMenuTag(int32 tag) {
    if (tag == kShowAllTag) {
        currentVariant = -1;
        // The flags are set directly and the layout runs once, instead of once for each item as
        // setItemVisible would do.
        for (UCustomSettingsItem* item : items) item->setHidden(false);
        updateLayout();
    } else if (tag >= 1 && tag <= 1000) {
        UCustomSettingsItem* item = getItem(tag - 1);
        if (!item) return;
        // Choosing an item leaves the variant, since both cannot be shown together.
        currentVariant = -1;
        // The present hidden flag is the new show flag, so a choice toggles the item: a hidden one
        // is passed true and appears.
        setItemVisible(item, item->isHidden(), true);
    } else if (tag == kDefaultTag) {
        applyDefault();
    } else if (tag >= kFirstVariantTag && tag < kDefaultTag) {
        // The tag range is wider than the list of variants, so the index is checked before it
        // becomes currentVariant.
        if (tag - kFirstVariantTag >= countVariantItems()) return;
        currentVariant = tag - kFirstVariantTag;
        updateLayout();
    } else if (tag == kSetupTag) {
        auto* controller = new UCustomViewSetupController(kSetupTemplate, this);
        controller->runDialog(kSetupWindowStyle, FTranslatedString::get(kSetupTitleText));
        controller->release();
    } else if (tag >= kFirstPresetTag && tag < kFirstPresetTag + kMaxPresets) {
        applyPreset(tag - kFirstPresetTag);
    }
}

FPresetList* UCustomViewSettings::presetList() const {
    if (name.isEmpty()) return nullptr;
    FPresetPool* pool = FPresetPool::instance();
    return pool ? pool->getPresetList(name.text16(), FPresetList::kPoolFile) : nullptr;
}

bool UCustomViewSettings::applyPreset(int32 index) {
    FPresetList* presets = presetList();
    // The index comes from a menu built earlier, so it is checked against the list as it is now.
    if (!presets || index < 0 || index >= presets->countPresets(false)) return false;
    CmObject* object = presets->getPresetObject(index);
    // A preset of a customised setup is an attribute set; anything else is not applied.
    FAttributes* attributes = object ? castToFAttributes(object) : nullptr;
    if (!attributes) return false;
    // Applying the set rebuilds views and notifies others; the extra reference keeps it alive if
    // the preset list changes meanwhile.
    attributes->addRef();
    const bool applied = applyAttributes(attributes);
    attributes->release();
    return applied;
}

void UCustomViewSettings::applyDefault() {
    UIWizard* wizard = UIWizard::current();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    if (!description || name.isEmpty()) return;
    const std::string key = name.text8();
    // The skin's description supplies settings under the same name. Their items are written to an
    // attribute set and applied like a preset, so order, hidden flags and sizes change together
    // and the variant goes back to -1.
    UCustomViewSettings* fresh = description->findCustomSettings(key.c_str());
    if (!fresh) return;
    auto* attributes = new FAttributes;
    fresh->storeItems(*attributes);
    applyAttributes(attributes);
    attributes->release();
    fresh->release();
}

// --- Moves of the setup dialog -------------------------------------------------------------------

void UCustomViewSettings::moveItems(UCustomSettingsItem* anchor,
                                    const std::vector<UCustomSettingsItem*>& list, bool after) {
    if (indexOfItem(anchor) < 0) return;
    // Fixed items keep their places: a stored order in which a fixed item's place changed is
    // refused at the next start, so moving the others across one would lose the user's order.
    std::vector<std::pair<size_t, UCustomSettingsItem*>> fixedPlaces;
    for (size_t i = 0; i < items.size(); i++)
        if (items[i]->isFixed()) fixedPlaces.emplace_back(i, items[i]);
    for (UCustomSettingsItem* item : list) {
        // The anchor cannot be moved relative to itself; a null entry passes this test and is
        // dropped by the index check below.
        if (item == anchor || (item && item->isFixed())) continue;
        const int32 at = indexOfItem(item);
        if (at < 0) continue;
        items.erase(items.begin() + at);
        // The anchor is looked up after the erase, which may have shifted it. Moving A after C in
        // A, B, C leaves B, C with the anchor at 1, so A goes in at 2 and the result is B, C, A.
        const int32 target = indexOfItem(anchor) + (after ? 1 : 0);
        items.insert(items.begin() + target, item);
    }
    // Without fixed items, the order reached above is already final.
    if (fixedPlaces.empty()) return;
    std::vector<UCustomSettingsItem*> movable;
    for (UCustomSettingsItem* item : items)
        if (!item->isFixed()) movable.push_back(item);
    items.clear();
    auto next = movable.begin();
    auto fixed = fixedPlaces.begin();
    while (next != movable.end() || fixed != fixedPlaces.end()) {
        // A fixed item goes in when the list has grown to its old index, or when no movable ones
        // are left. Moving C before A in A, F, B, C with F fixed first gives C, A, F, B; F then
        // returns to index 1, which makes C, F, A, B.
        if (fixed != fixedPlaces.end() && (fixed->first == items.size() || next == movable.end()))
            items.push_back((fixed++)->second);
        else
            items.push_back(*next++);
    }
}

void UCustomViewSettings::moveItemsBefore(UCustomSettingsItem* anchor,
                                          const std::vector<UCustomSettingsItem*>& list) {
    // Each item lands directly before the anchor, so the list's own order is kept: C and D moved
    // before A in A, B, C, D give C, D, A, B.
    moveItems(anchor, list, false);
}

void UCustomViewSettings::moveItemsAfter(UCustomSettingsItem* anchor,
                                         const std::vector<UCustomSettingsItem*>& list) {
    moveItems(anchor, list, true);
}
