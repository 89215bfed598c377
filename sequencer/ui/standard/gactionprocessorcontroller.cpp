/*
 * Links an action processor, the window's buttons and its two views through tagged values. A
 * button press arrives in notify as a changed value and becomes a call on the processor; the
 * processor's own notification then reaches the same notify, which refreshes the values and
 * announces a change code to the views. The selected branch is shared state: -1 means that the
 * views follow the active branch. openEditHistory makes the controller before it builds the
 * template, because the template gets its views and conditions from the controller.
 */
#include "sequencer/ui/standard/gactionprocessorcontroller.h"

#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/gactionbranchview.h"
#include "sequencer/ui/standard/gactionprocessordef.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/views/panelcontent.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/resources/edithistorytexts.h"
#include "sequencer/win/urect.h"

#include <cstring>

// Three templates in one text: the window, the table and the branch pane.
const char8 GActionProcessorController::kBuiltInTemplate[] =
    "<skin><templates>"
    "<template name=\"UndoRedoDialog\" title=\"Edit History\" style=\"panelstyle | sizable | sizegrip | "
    "rememberpos\">"
    "<rowcol style=\"vertical\" spacing=\"0,0,5,5\" attach=\"all\">"
    "<extensible name=\"branchesEnabled\" size=\"0,0,580,300\" attach=\"all\" "
    "style=\"bottom|resize|separator|no-defsize\" base=\"UndoRedoMatrix\" extension=\"UndoRedoBranches\"/>"
    "<variant condition=\"hasFilters\">"
    "<optmenu name=\"filterList\" title=\"Filter\" size=\"5,0,580,20\" style=\"border|title\" "
    "displaywidth=\"200\" attach=\"bottom|left\"/>"
    "<view size=\"0,0,5,5\" attach=\"bottom\"/>"
    "</variant>"
    "</rowcol>"
    "</template>"
    "<template name=\"UndoRedoMatrix\">"
    "<view name=\"matrix\" size=\"0,0,580,300\" attach=\"all\"/>"
    "</template>"
    "<template name=\"UndoRedoBranches\" size=\"0,0,580,200\">"
    "<rowcol style=\"vertical\" attach=\"all\">"
    "<rowcol style=\"horizontal\" spacing=\"2,2,5,5\">"
    "<switch name=\"activateSelected\" title=\"Activate Selected\" size=\"0, 0, 0, 20\" "
    "style=\"button|rollover\"/>"
    "<switch name=\"removeInactive\" title=\"Remove Inactive\" size=\"0, 0, 0, 20\" "
    "style=\"button|rollover\"/>"
    "</rowcol>"
    "<view name=\"branches\" size=\"0,24,580,176\" attach=\"all\"/>"
    "</rowcol>"
    "</template>"
    "</templates></skin>";

namespace {

// The table's style: column header, auto bars, frame, the last column extended.
constexpr UScrollView::StyleBits kHistoryBranchesStyle =
    UScrollView::StyleBits(UScrollView::kAutoVerticalBar) | UScrollView::kAutoHorizontalBar |
    UScrollView::kFrame | UScrollView::kVerticalBar | UScrollView::kHorizontalBar;
constexpr UScrollView::StyleBits kHistoryMatrixStyle =
    kHistoryBranchesStyle | UScrollView::StyleBits(UMatrixView::kMatrixExtendLastColumn) |
    UMatrixView::kMatrixTitle;
constexpr int32 kHistoryScrollBarWidth = 16;
// The scheme colour of the diagram's background ("listback").
constexpr int32 kHistoryListBackColor = 28;

// Whether the value was switched on by the user.
bool pressed(UValue* value) {
    // The change back to 0 is no press, so a button value that is set to 1 and then cleared acts
    // once.
    return value && value->getValue() > 0;
}

} // namespace

// ---- filter items

GActionFilterItem::GActionFilterItem(FObjectFilter* filter, bool ownsFilter, const char16* title)
    : filter(filter), ownsFilter(ownsFilter), title(title ? title : u"") {}

GActionFilterItem::~GActionFilterItem() {
    if (ownsFilter) delete filter;
}

// A controller reads the titles once, in its constructor, so a filter has to be registered before
// a window opens to be offered there.
void GActionProcessorController::addActionFilter(FObjectFilter* filter, bool ownsFilter,
                                                 const char16* title) {
    editHistoryList().add(new GActionFilterItem(filter, ownsFilter, title));
}

bool GActionProcessorController::hasActionFilters() {
    return editHistoryList().count() > 0;
}

// ---- the controller

GActionProcessorController::GActionProcessorController(GActionProcessor* processor,
                                                       FObjectFilter* fixedFilter)
    : fixedFilter(fixedFilter), processor(processor) {
    // The reference keeps the processor alive while this object is its dependent; the destructor
    // takes back both.
    if (processor) {
        processor->addRef();
        processor->addDependent(this);
    }
    // Entry 0 is "-" and means no filter, so the filter items follow from entry 1. With two items
    // the list reads "-", first, second, and a choice of 2 means the item at index 1.
    if (!fixedFilter && hasActionFilters()) {
        UStringListValue* list = addStringListValue(this, kFilterListTag, kFilterListValue);
        list->append(u"-");
        CmArray& items = editHistoryList();
        for (int32 i = 0; i < items.count(); ++i)
            if (auto* item = dynamic_cast<GActionFilterItem*>(items.at(i)))
                list->append(item->getTitle().text16());
    }
    addBoolValue(this, kActivateSelectedTag, kActivateSelectedValue);
    addBoolValue(this, kRemoveInactiveTag, kRemoveInactiveValue);
    addBoolValue(this, kBranchesEnabledTag, kBranchesEnabledValue);
    addBoolValue(this, kPerformUndoTag, kPerformUndoValue);
    addBoolValue(this, kPerformRedoTag, kPerformRedoValue);
    updateValues();
}

GActionProcessorController::~GActionProcessorController() {
    // The dependency ends first, because release may destroy the processor.
    if (processor) {
        processor->removeDependent(this);
        processor->release();
    }
    delete fixedFilter;
}

int32 GActionProcessorController::handleMessage(FMessage* message) {
    if (message && message->isMessage(UDesktop::kModelCompareMessage))
        return processor && message->getObject(UDesktop::kModelAttribute) == static_cast<CmObject*>(processor)
                   ? 1
                   : 0;
    return UValueContainer::handleMessage(message);
}

// "hasFilters" repeats the constructor's test for creating the filter list value, so the
// template's filter menu depends on the same condition as the value behind it. A null or unknown
// name gives false.
bool GActionProcessorController::checkCondition(const char8* name) {
    if (!name) return false;
    if (std::strcmp(name, kHasFiltersCondition) == 0) return !fixedFilter && hasActionFilters();
    if (std::strcmp(name, kShowBranchesCondition) == 0) return GActionProcessor::isBranchingEnabled();
    return false;
}

UView* GActionProcessorController::createView(const char8* name, UIViewElement* element) {
    if (!name) return nullptr;
    URect frame(FRect(0, 0, 580, 300));
    if (element && element->getSizeRect().getWidth() > 0) frame = URect(element->getSizeRect());
    if (std::strcmp(name, kMatrixView) == 0) {
        // The view takes over the definition and the column list.
        return new UMatrixView(frame, kHistoryMatrixStyle, new GActionProcessorDef(this),
                               GActionProcessorDef::createColumnList(), kHistoryScrollBarWidth);
    }
    if (std::strcmp(name, kBranchesView) == 0) {
        // The diagram is the scrolled content, so its frame starts at 0, 0 while the scroller
        // keeps the element's position. The template's "0,24,580,176" gives a diagram of 580 x 176
        // at the origin.
        auto* branches =
            new GActionBranchView(URect(FRect(0, 0, frame.rect.getWidth(), frame.rect.getHeight())), this);
        auto* scroller = new UScrollView(frame, kHistoryBranchesStyle, branches, -1, kHistoryScrollBarWidth);
        UColor back(UColor::getStandardColor(kHistoryListBackColor));
        if (UScheme* scheme = UScheme::getDefaultScheme()) back = scheme->getColor(kHistoryListBackColor);
        scroller->setBackground(UBrush(back));
        return scroller;
    }
    return nullptr;
}

FObjectFilter* GActionProcessorController::getCurrentFilter() {
    if (fixedFilter) return fixedFilter;
    if (!hasActionFilters()) return nullptr;
    const int32 chosen = getIntValue(kFilterListTag);
    if (chosen <= 0) return nullptr;
    // Undoes the offset of the "-" entry: choice 3 is the item at index 2.
    auto* item = dynamic_cast<GActionFilterItem*>(editHistoryList().at(chosen - 1));
    return item ? item->getFilter() : nullptr;
}

// Without a filter even null passes, so a caller that needs an action checks for null itself. With
// a filter, an object that is no GAction fails.
bool GActionProcessorController::passes(FObjectFilter* filter, CmObject* action) {
    if (!filter) return true;
    auto* step = dynamic_cast<GAction*>(action);
    return step && step->concerns(filter, 0, nullptr);
}

// A selection of -1 is resolved anew at each call, so the result moves along when the active
// branch changes.
int32 GActionProcessorController::getShownBranch() const {
    if (selectedBranch >= 0) return selectedBranch;
    return processor ? processor->getActiveBranch() : 0;
}

// GActionProcessorDef draws and moves the execution line only while this holds. It is true without
// a processor, which leaves the activate button disabled.
bool GActionProcessorController::isShowingActiveBranch() const {
    return !processor || getShownBranch() == processor->getActiveBranch();
}

void GActionProcessorController::setSelectedBranch(int32 branch) {
    // If branch 2 is active and 2 is passed, -1 is stored, so a later change of the active branch
    // takes the views along and does not leave them on 2.
    if (processor && branch == processor->getActiveBranch()) branch = -1;
    if (branch == selectedBranch) return;
    selectedBranch = branch;
    updateValues();
    notifyChanged(kBranchChanged);
}

void GActionProcessorController::updateValues() {
    enableValue(kActivateSelectedTag, !isShowingActiveBranch());
    enableValue(kRemoveInactiveTag, processor ? processor->getBranchCount() > 1 : true);
    // Branching is one switch for the whole process, so the value is read back from the static
    // state on each update.
    setIntValue(kBranchesEnabledTag, GActionProcessor::isBranchingEnabled() ? 1 : 0);
}

void GActionProcessorController::notify(CmObject* sender, int32 message) {
    if (processor && sender == static_cast<CmObject*>(processor)) {
        // A batch of steps is announced once, when it ends.
        if (processor->getFlags() & GActionProcessor::kStepping) return;
        // An added action ends the display of another branch, and the views go back to the active
        // one. The member is written directly, as updateValues follows below anyway.
        if (message == GActionProcessor::kActionAdded && selectedBranch >= 0) {
            selectedBranch = -1;
            notifyChanged(kBranchChanged);
        }
        // The code decides how much work follows: 1001 makes the diagram rebuild its layout, 1
        // only brings the current action into view.
        const bool structure = (processor->getFlags() & GActionProcessor::kStructureChanged) != 0;
        updateValues();
        notifyChanged(structure ? kStructureChanged : kChanged);
        return;
    }
    auto* value = dynamic_cast<UValue*>(sender);
    if (!value) {
        UValueContainer::notify(sender, message);
        return;
    }
    switch (value->getTag()) {
    case kFilterListTag:
        notifyChanged(kFilterChanged);
        break;
    case kActivateSelectedTag:
        // A failed activation keeps the selection. After a success the chosen branch is the active
        // one, so -1 still shows the same branch.
        if (pressed(value) && processor && selectedBranch >= 0 && processor->activateBranch(selectedBranch))
            setSelectedBranch(-1);
        break;
    case kRemoveInactiveTag:
        if (!pressed(value) || !processor) break;
        if (processor->getBranchCount() > 1 &&
            UAlertController::alert(FTranslatedString::get(kEditHistoryRemoveBranches),
                                    UAlertController::kWarning,
                                    FTranslatedString::get(FStandardTexts::kContinue),
                                    FTranslatedString::get(FStandardTexts::kCancel)) != 1)
            break;
        processor->removeInactiveBranches();
        break;
    case kBranchesEnabledTag: {
        const bool on = value->getValue() > 0;
        // hasBranches and the switch itself are static, so the question concerns the branches of
        // every processor, not just this one's.
        if (!on && GActionProcessor::hasBranches() &&
            UAlertController::alert(FTranslatedString::get(kEditHistoryRemoveBranches),
                                    UAlertController::kWarning,
                                    FTranslatedString::get(FStandardTexts::kContinue),
                                    FTranslatedString::get(FStandardTexts::kCancel)) != 1) {
            // The value has already gone to 0 by now, so a cancelled switch has to be turned back
            // on here.
            value->setValue(1);
            break;
        }
        GActionProcessor::setBranchingEnabled(on);
        // With no processor attached, no processor notification can arrive here to refresh the
        // values.
        if (!processor) updateValues();
        break;
    }
    case kPerformUndoTag:
    case kPerformRedoTag: {
        if (!pressed(value) || !processor) break;
        const bool undo = value->getTag() == kPerformUndoTag;
        // With a filter chosen, the step is handed to undoUntil or redoUntil together with the
        // filter; without one it is a single undo or redo. The table's arrow keys take this path
        // too.
        if (FObjectFilter* filter = getCurrentFilter()) {
            if (undo)
                processor->undoUntil(filter);
            else
                processor->redoUntil(filter);
        } else if (undo) {
            processor->undo();
        } else {
            processor->redo();
        }
        break;
    }
    default:
        UValueContainer::notify(sender, message);
        break;
    }
}

bool GActionProcessorController::openEditHistory(GActionProcessor* processor, UWindow* owner) {
    if (!processor) return false;
    UDesktop* desktop = UDesktop::instance();
    if (desktop)
        if (UWindow* open = desktop->findWindowByModel(nullptr, processor)) {
            // A processor that already has a window gets no second one, and no new controller is
            // made.
            open->bringToFront();
            return true;
        }
    UIWizard* wizard = UIWizard::instance();
    if (!wizard) return false;
    UIDescription* description = wizard->getDescription();
    // The text is added only while the template cannot be found, so a skin that brings its own
    // "UndoRedoDialog" keeps it.
    if (!description || !description->findTemplate(kTemplateName)) wizard->addDescription(kBuiltInTemplate);
    // This local reference is given up on each way out. The table's definition takes a reference
    // of its own, which keeps the controller alive with the open window after the final release.
    auto* controller = new GActionProcessorController(processor, nullptr);
    UView* view = wizard->createViewFromTemplate(kTemplateName, controller->getController());
    if (!view) {
        controller->release();
        return false;
    }
    // The window takes the title of the template the skin gives (the built-in one says "Edit
    // History").
    description = wizard->getDescription();
    const UIViewElement* element = description ? description->findTemplate(kTemplateName) : nullptr;
    String title(element && !element->getTitle().isEmpty()
                     ? element->getTitle()
                     : String(FTranslatedString::get(kEditHistoryTitle)));
    if (owner && !owner->getName().isEmpty()) {
        title.append(u" - ");
        title.append(owner->getName());
    }
    UBaseView* content = windowContentOf(view, title.text16(), controller->getController());
    // The window takes over the content's reference.
    UWindow* window = UWindow::openView(content, UBaseView::kFloatingWindow, true, true, owner);
    // Without a window nothing has taken over the content's reference, so it is given back here.
    if (!window) content->release();
    // A window the platform could not make is let go with its content: nothing stays behind
    // that the next request would find.
    const bool opened = window && window->isWindowOpen();
    if (window && !opened) window->release();
    controller->release();
    return opened;
}
