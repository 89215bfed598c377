// The preferences dialog: tree, pages, buttons, presets and the marking mode.
#include "sequencer/ui/preferences/window/gpreferenceeditor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/upresetoptionmenu.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/urect.h"

// Lets the user edit the preferences page by page and writes them back on OK. A tree selection
// reaches notify, which has showSelectedPage swap the page in the frame; createPage builds a page
// on its first visit, and pages keeps it until the dialog goes. Building a page touches its
// preferences, and Apply and OK hand only touched ones to apply. Buttons and the marking check box
// report through the same notify, told apart by tag. Marking mode changes the tree's layout and
// also the manager's storeMarkedOnly, so the destructor has to reset that flag.
CMOBJECT_REGISTER(GPreferenceEditor, UModalDialog, 0)

namespace {

TRANSLATED(kEditorTitle, "Preferences");
TRANSLATED(kEditorStoreText, "Store");
TRANSLATED(kEditorPresetLabel, "Preference Presets");
TRANSLATED(kEditorNoPage, "Select an entry...");
TRANSLATED(kEditorMarkedOnly, "Store marked preferences only");

// The dialog's own buttons translate their titles: they are given the English keys of these
// translated constants (and of the standard texts), so that the built-in string table holds them.
TRANSLATED(kEditorDefaultsButton, "Defaults");
TRANSLATED(kEditorRenameButton, "Rename");

// The tree view: only folders and page preferences (value preferences are leaves), no root,
// all expanded; the scroll style of the program's tree views; the bar width.
constexpr int32 kEditorTreeOptions =
    GTreeViewerBase::kHideLeaves | GTreeViewerBase::kHideRoot | GTreeViewerBase::kAllExpanded;
constexpr uint64 kEditorTreeStyle = 0x18803;
constexpr int32 kEditorTreeBarWidth = 16;
// The frame styles of the main frame and the page frame, the header's style.
constexpr int32 kEditorMainFrameStyle = 2;
constexpr int32 kEditorPageFrameStyle = 3;
constexpr uint32 kEditorHeaderStyle = 2;
constexpr int32 kEditorLabelAutoSize = 17;
// The header's text: standard colour 3.
constexpr int32 kEditorHeaderTextColor = 3;
// The preset row's option menu and label.
constexpr int32 kEditorPresetMenuWidth = 110;
constexpr uint32 kEditorPresetMenuStyle = 3;
constexpr int32 kEditorPresetLabelTop = 2;
constexpr int32 kEditorPresetLabelBottom = 22;
// The marking cross: 8 x 8 pixels, centred in the first 30 pixels of the cell, standard colour 10.
constexpr int32 kEditorCrossSize = 8;
constexpr int32 kEditorCrossArea = 30;
constexpr int32 kEditorCrossColor = 10;
// The tree view's scroll options while marking.
constexpr uint64 kEditorMarkingScrollOptions = 0x44;

// Falls back from the view's own scheme to the active default one. With neither, the metric is 0,
// so margins and heights vanish but the layout code still runs.
int32 editorMetric(const UView& view, int32 index) {
    UScheme* scheme = view.getScheme();
    if (!scheme) scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    return scheme ? scheme->getMetric(index) : 0;
}

URect editorRect(int32 left, int32 top, int32 right, int32 bottom) {
    return URect(FRect(left, top, right, bottom));
}

// Null also tells the dialog that an entry is a folder, which decides between a stacked page and a
// preference's own view.
GPreference* editorPreferenceOf(const GTreeEntry* entry) {
    CmObject* object = entry ? entry->getObject() : nullptr;
    return object && object->isTypeOf("GPreference") ? static_cast<GPreference*>(object) : nullptr;
}

// Looks at direct sub-entries only. A folder that holds nothing but folders answers false, gets no
// page from createPage and shows the label text instead.
bool editorHoldsPreference(const GTreeEntry* entry) {
    for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling())
        if (editorPreferenceOf(sub)) return true;
    return false;
}

// The order of this list is the numbering of pages used by focusIndex, findPage and the remembered
// position. Entries without sub-entries, page preferences included, have no number.
void editorCollectPages(GTreeEntry* entry, std::vector<GTreeEntry*>& out) {
    for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling()) {
        if (sub->hasSubEntries()) out.push_back(sub);
        editorCollectPages(sub, out);
    }
}

// The first entry, depth first below entry, that is a preference or a folder with a preference
// directly below it.
GTreeEntry* editorFirstShowable(GTreeEntry* entry) {
    // Tests each entry before its subtree, and the subtree before the next sibling. Value
    // preferences are passed over, as they are shown only on their folder's page.
    for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling()) {
        if ((editorPreferenceOf(sub) && !editorPreferenceOf(sub)->isValuePreference()) ||
            (!editorPreferenceOf(sub) && editorHoldsPreference(sub)))
            return sub;
        if (GTreeEntry* found = editorFirstShowable(sub)) return found;
    }
    return nullptr;
}

// The dialog's informer: preference titles, the marking column's cross and its clicks.
class GPreferenceEditorInformer : public GTreeInformer {
public:
    GPreferenceEditorInformer(GTree* tree, int32 flags) : GTreeInformer(tree, flags) {}

    const char16* getTitle(CmObject* object) override {
        if (object && object->isTypeOf("GPreference"))
            return static_cast<GPreference*>(object)->getTitle().text16();
        return nullptr;
    }

    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column, int32) override {
        // Column 1 is the one setMarkMode adds. False means nothing was drawn for this cell.
        if (column != 1 || !entry || !entry->hasFlag(GTreeEntry::kMark)) return false;
        const FRect& area = cell.rect;
        // A cell at left 200, top 40 and 18 high gives left = 200 + (30 - 8) / 2 = 211 and top =
        // 40 + (18 - 8) / 2 = 45, so the cross spans 211 to 219 and 45 to 53.
        const int32 left = area.left + (kEditorCrossArea - kEditorCrossSize) / 2;
        const int32 top = area.top + (area.getHeight() - kEditorCrossSize) / 2;
        port.setPen(UPen(UColor(kEditorCrossColor)));
        port.moveTo(UPoint(left, top));
        port.lineTo(UPoint(left + kEditorCrossSize, top + kEditorCrossSize));
        port.moveTo(UPoint(left + kEditorCrossSize, top));
        port.lineTo(UPoint(left, top + kEditorCrossSize));
        return true;
    }

    bool onCellClick(GTreeEntry* entry, const URect&, int32 column, CmObject* view, int32) override {
        if (column != 1 || !entry) return false;
        // The clicked entry's new state is the one spread to the others, so they are all set alike
        // rather than each toggled.
        const bool state = !entry->hasFlag(GTreeEntry::kMark);
        // Set here because markBelow starts with the sub-entries and leaves its start entry alone.
        entry->setFlag(GTreeEntry::kMark, state);
        IMainLoop* loop = IMainLoop::instance();
        const int32 modifiers = loop ? loop->getModifiers() : 0;
        const bool everywhere =
            (modifiers & (IMainLoop::kShift | IMainLoop::kAlt | IMainLoop::kControl)) != 0;
        GTree* tree = getTree();
        // With Shift, Alt or Control held the walk starts at the root: such a click on an unmarked
        // entry marks every expandable entry, and on a marked one clears them all.
        markBelow(everywhere && tree ? tree->getRoot() : entry, state);
        // The whole view is redrawn, since the marks of other rows may have changed along with the
        // clicked one.
        if (view && view->isTypeOf("UView")) static_cast<UView*>(view)->redraw();
        return true;
    }

private:
    static void markBelow(GTreeEntry* entry, bool state) {
        for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling()) {
            // Uses the same expandable test as the manager's storeAttributes, so marks go just to
            // entries that are looked at there. The walk still descends below an entry it skips.
            if (sub->isExpandable()) sub->setFlag(GTreeEntry::kMark, state);
            markBelow(sub, state);
        }
    }
};

} // namespace

GPreferenceEditor::GPreferenceEditor() = default;

// focusIndex is a position in the list of collectPages, and -1 asks for the remembered one. A null
// manager gives a dialog without tree and pages, which is why the later code keeps testing
// manager, tree and treeViewer.
GPreferenceEditor::GPreferenceEditor(GPreferenceManager* manager, int32 focusIndex)
    : UModalDialog(editorRect(0, 0, kInitialWidth, kInitialHeight), kWindowFlags,
                   FTranslatedString::get(kEditorTitle)),
      manager(manager), tree(manager ? manager->getTree() : nullptr) {
    const int32 m = editorMetric(*this, UScheme::kMargin);
    const int32 bh = editorMetric(*this, UScheme::kButtonHeight);
    const int32 bw = editorMetric(*this, UScheme::kButtonWidth);

    // The main frame: the client area less a margin left, top and right and the button row.
    auto* mainFrame = new UFrame(editorRect(m, m, kInitialWidth - m, kInitialHeight - 2 * m - bh),
                                 kEditorMainFrameStyle, nullptr);
    mainFrame->setAttach(UView::kAttachAll);
    addSubView(mainFrame);
    const int32 innerWidth = mainFrame->getClientWidth();
    const int32 innerHeight = mainFrame->getClientHeight();

    // The tree on the left.
    int32 treeRight = m + kTreeWidth;
    if (tree) {
        auto* informer = new GPreferenceEditorInformer(tree, kInformerFlags);
        treeView = new GTreeView(editorRect(m, m, treeRight, innerHeight - m), informer, kEditorTreeOptions,
                                 kEditorTreeStyle, kEditorTreeBarWidth);
        // The viewer holds the informer now.
        informer->release();
        treeView->setAttach(UView::kAttachLeft | UView::kAttachTop | UView::kAttachBottom);
        treeView->setName(String(kTreeViewName).text16());
        mainFrame->addSubView(treeView);
        treeViewer = treeView->getTreeViewer();
        if (treeViewer) {
            treeViewer->setViewerFlags(treeViewer->getViewerFlags() | 0x20);
            treeViewer->addDependent(this);
            // Records that this very dialog registered with the viewer. The destructor
            // deregisters, remembers the page and resets the marking only when it is set.
            watching = true;
            treeViewer->updateSize(true, true);
            // A viewer 230 wide needs 246 with the bar's 16. Only a need above kTreeWidth widens
            // the tree, and treeRight then moves the header and the page frame to the right.
            const int32 wanted = treeViewer->getClientWidth() + kEditorTreeBarWidth;
            if (wanted > kTreeWidth) {
                treeRight = m + wanted;
                treeView->setSize(editorRect(m, m, treeRight, innerHeight - m), false);
            }
        }
    }

    // The header and the page frame right of the tree.
    const int32 pageLeft = treeRight + m;
    const int32 pageRight = innerWidth - m;
    pageTitle = new UTextDisplay(editorRect(pageLeft, m, pageRight, m + kHeaderHeight), kEditorHeaderStyle,
                                 nullptr, nullptr);
    pageTitle->setAttach(UView::kAttachLeft | UView::kAttachRight);
    if (UScheme* scheme = getScheme()) {
        // Light text on the header's mid-grey: the font's own colour would be the scheme's text
        // colour.
        UFont headerFont = scheme->getFont(UScheme::getFontIndex(kHeaderFont));
        headerFont.setColor(UColor(kEditorHeaderTextColor));
        pageTitle->setFont(headerFont);
        pageTitle->setBackgroundColor(scheme->getColor(UScheme::getColorIndex(kHeaderColor)));
    }
    mainFrame->addSubView(pageTitle);
    pageFrame = new UFrame(editorRect(pageLeft, m + kHeaderHeight + m, pageRight, innerHeight - m + 1),
                           kEditorPageFrameStyle, nullptr);
    pageFrame->setAttach(UView::kAttachAll);
    mainFrame->addSubView(pageFrame);

    // Has to come before the button row: it makes the dialog taller, and the row's position is
    // computed from the client height after that.
    if (manager && manager->arePresetsEnabled()) buildPresetRow(m, bh, bw);

    // The standard button row, then Apply and Defaults left of its first button.
    UPoint okPosition(getClientWidth() - bw - m, getClientHeight() - bh - m);
    // okPosition goes in by pointer and is read again afterwards; Apply and Defaults are placed
    // from the position it holds then.
    addStandardButtons(kOkButton, kCancelButton, kHelpTopic, &okPosition);
    const int32 rowTop = okPosition.y;
    const int32 applyRight = okPosition.x - m;
    addRowButton(editorRect(applyRight - bw, rowTop, applyRight, rowTop + bh), kApplyButton,
                 FStandardTexts::kApply.key, UView::kAttachRight | UView::kAttachBottom);
    int32 defaultsRight = applyRight - bw - m;
    // addRowButton may leave Apply wider than bw for a long title, so Defaults is placed from the
    // real left edge rather than the planned one.
    if (UControl* apply = findControlByTag(this, kApplyButton))
        defaultsRight = apply->getFrameRect().rect.left - m;
    addRowButton(editorRect(defaultsRight - bw, rowTop, defaultsRight, rowTop + bh), kDefaultsButton,
                 kEditorDefaultsButton.key, UView::kAttachRight | UView::kAttachBottom);

    // The button row was added below the content; the dialog keeps its size.
    UPoint size;
    getSize(size);
    // Repeats the growth made by buildPresetRow, a row of bh + 3 * m and a margin m. With m = 8
    // and bh = 20 that is 44 + 8 = 52. The two places have to change together.
    const int32 presetGrowth = manager && manager->arePresetsEnabled() ? bh + 4 * m : 0;
    if (size.x != kInitialWidth || size.y != kInitialHeight + presetGrowth)
        setSize(UPoint(kInitialWidth, kInitialHeight + presetGrowth));

    // Nothing is touched when the dialog opens.
    if (manager) {
        // Must run before the first selectEntry, because building a page touches its preferences.
        // A flag left over from a restored preset would otherwise have applyTouched apply a
        // preference whose page was never opened.
        std::vector<GPreference*> all;
        manager->collectAll(all);
        for (GPreference* preference : all) preference->setTouched(false);
    }

    // Without a pool or a stored number, position 0 remains, the first page.
    if (focusIndex == -1) {
        focusIndex = 0;
        if (FDefaultPool* pool = FDefaultPool::instance()) {
            int32 stored = 0;
            if (pool->getInt(kSettingsGroup, kFocusEntryKey, stored)) focusIndex = stored;
        }
    }
    std::vector<GTreeEntry*> order;
    collectPages(tree, order);
    if (!order.empty()) {
        // A remembered position beyond the last page (outside data) opens the first page.
        selectEntry(focusIndex >= 0 && focusIndex < int32(order.size()) ? order[size_t(focusIndex)]
                                                                        : order[0]);
    }
    setSizeLimits(editorRect(kMinimumWidth, kMinimumHeight, kMaximumSize, kMaximumSize));
}

GPreferenceEditor::GPreferenceEditor(const GPreferenceEditor& other)
    : UModalDialog(other), manager(other.manager), tree(other.tree), presetValue(other.presetValue),
      pages(other.pages), markMode(other.markMode) {
    // A view's copy has no subviews: the copy has no tree, frame or header of its own and shows
    // no page, but holds its own references on the pages built and the preset value.
    if (presetValue) presetValue->addRef();
    for (auto& page : pages) page.second->addRef();
}

GPreferenceEditor::~GPreferenceEditor() {
    if (manager) {
        // Every preference closes its view while the pages still exist; the references on them are
        // dropped further down.
        std::vector<GPreference*> all;
        manager->collectAll(all);
        for (GPreference* preference : all) {
            preference->closeView();
            preference->setTouched(false);
        }
    }
    // A shown page has two references, one of the frame and one of pages. The frame's is given
    // back here and the other in the loop below, so the page must leave the frame first.
    if (currentPage) {
        // The frame hands back its reference.
        if (pageFrame && pageFrame->removeSubView(currentPage)) currentPage->release();
        currentPage = nullptr;
    }
    for (auto& page : pages) page.second->release();
    pages.clear();
    if (watching && treeViewer) {
        // Only the dialog that registered remembers the page: a copy shares the viewer.
        GTreeEntry* selected = getSelectedEntry();
        // The viewer is a subview and still exists at this point; it must not keep this dialog as
        // a dependent beyond its destruction.
        treeViewer->removeDependent(this);
        std::vector<GTreeEntry*> order;
        collectPages(tree, order);
        int32 position = 0;
        if (selected) {
            // A selected entry that is not in the list, such as a page preference without
            // sub-entries, is remembered as one past the end. With 5 pages that is 5, which the
            // constructor's range test rejects in favour of the first page.
            position = int32(order.size());
            for (size_t i = 0; i < order.size(); ++i)
                if (order[i] == selected) position = int32(i);
        }
        if (FDefaultPool* pool = FDefaultPool::instance())
            pool->setInt(kSettingsGroup, kFocusEntryKey, position);
    }
    // The manager outlives the dialog. If the flag stayed on, later calls of its storeAttributes
    // would go on writing the marked pages only.
    if (manager && watching) manager->setStoreMarkedOnly(false);
    if (presetValue) presetValue->release();
}

void GPreferenceEditor::collectPages(GTree* tree, std::vector<GTreeEntry*>& out) {
    if (tree && tree->getRoot()) editorCollectPages(tree->getRoot(), out);
}

// Joins the names from below the root down to entry, for example "Editing-Audio". The root has no
// parent and answers false, with out left unchanged.
bool GPreferenceEditor::pathText(const GTreeEntry* entry, String& out) {
    if (!entry || !entry->getParentEntry()) return false;
    std::vector<const GTreeEntry*> chain;
    // Collected from the entry upwards, hence the reversed loop that follows. The loop stops
    // before the root, whose name is not part of the text.
    for (const GTreeEntry* up = entry; up->getParentEntry(); up = up->getParentEntry()) chain.push_back(up);
    out = String();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) out.append(u"-");
        out.append(GPreferenceManager::entryText(*it));
    }
    return true;
}

// Expects the whole joined text of pathText, not just the last name. The -1 for a null, empty or
// unknown name fits the constructor, which then opens the remembered page.
int32 GPreferenceEditor::findPage(GTree* tree, const char16* name) {
    if (!name || !*name) return -1;
    std::vector<GTreeEntry*> order;
    collectPages(tree, order);
    String text;
    for (size_t i = 0; i < order.size(); ++i)
        if (pathText(order[i], text) && text == name) return int32(i);
    return -1;
}

GTreeEntry* GPreferenceEditor::getSelectedEntry() const {
    if (!treeViewer) return nullptr;
    std::vector<GTreeEntry*> selected;
    treeViewer->collectSelectedEntries(selected);
    // The dialog shows one page, so only the first of several selected entries counts.
    return selected.empty() ? nullptr : selected.front();
}

void GPreferenceEditor::selectEntry(GTreeEntry* entry) {
    if (!treeViewer) return;
    if (entry)
        treeViewer->selectEntries({entry}, true, true);
    else
        treeViewer->selectEntries({}, false, true);
    // Called directly, so the page is shown whether or not the viewer reports the change. If it
    // did report, the page is already up and this call returns early.
    showSelectedPage();
}

// Swaps the page in the frame for that of the selected entry. The old page leaves first, then the
// header text is set, the new page is fetched or built, the dialog grows if it must, and the page
// goes in.
void GPreferenceEditor::showSelectedPage() {
    if (!pageFrame) return;
    GTreeEntry* entry = getSelectedEntry();
    // Several reports may arrive for one selection; without this test the shown page would be
    // taken out and put back each time.
    if (entry && entry == currentEntry && currentPage) return;
    if (currentPage) {
        pageFrame->removeSubView(currentPage);
        // Drops the reference the frame held. The page lives on through the one in pages, together
        // with any edits in its controls.
        currentPage->release();
        currentPage = nullptr;
    }
    currentEntry = nullptr;
    if (!entry) {
        pageTitle->setText(u"");
        // With nothing selected, the first entry that can show a page is selected, and the
        // function runs again for it.
        if (tree && tree->getRoot())
            if (GTreeEntry* first = editorFirstShowable(tree->getRoot())) {
                if (treeViewer) treeViewer->selectEntries({first}, true, true);
                showSelectedPage();
            }
        return;
    }
    const int32 m = editorMetric(*this, UScheme::kMargin);
    String path;
    int32 titleExcess = 0;
    if (pathText(entry, path)) {
        pageTitle->setText(path.text16());
        // The header's text width against the header's width.
        UScheme* scheme = getScheme();
        const int32 textWidth =
            scheme ? scheme->getFont(UScheme::getFontIndex(kHeaderFont)).getStringWidth(path.text16()) : 0;
        // The header needs a margin on both sides. Text 300 wide with m = 8 in a header of 280
        // lacks 300 + 16 - 280 = 36.
        const int32 excess = textWidth + 2 * m - pageTitle->getFrameRect().rect.getWidth();
        if (excess > 0) titleExcess = excess;
    } else {
        pageTitle->setText(u"");
    }
    const URect client = pageFrame->getClientRect();
    const URect area = editorRect(0, 0, client.rect.getWidth(), client.rect.getHeight());
    UView* page = nullptr;
    auto found = pages.find(entry);
    if (found != pages.end()) {
        page = found->second;
    } else {
        page = createPage(entry, area);
        if (!page) {
            // The label stands in for a page and is kept in pages as well, so an entry without a
            // page is not asked again during this dialog.
            auto* label = new ULabel(editorRect(m, m, m + 10, m + 10), FTranslatedString::get(kEditorNoPage),
                                     0, kEditorLabelAutoSize);
            label->sizeToContent(0, 0);
            page = label;
        }
        pages[entry] = page;
    }
    // A page attached on all sides is fitted to the frame. Any other keeps its size, and the
    // dialog grows around it.
    if (page->getAttach() == UView::kAttachAll) {
        page->setSize(area, false);
    } else {
        int32 dw = page->getFrameRect().rect.getWidth() - area.rect.getWidth();
        // The larger of the two needs decides. A page of 420 x 300 in an area of 400 x 320 gives
        // dw = 20 and dh = -20; with a title excess of 36 the dialog becomes 36 wider and keeps
        // its height. It is not shrunk here for a smaller page.
        if (dw < titleExcess) dw = titleExcess;
        const int32 dh = page->getFrameRect().rect.getHeight() - area.rect.getHeight();
        if (dw > 0 || dh > 0) {
            UPoint size;
            getSize(size);
            setSize(UPoint(size.x + (dw > 0 ? dw : 0), size.y + (dh > 0 ? dh : 0)));
            // The tree grew under the held mouse: a selection tracking still running ends.
            if (dh > 0) GTreeViewerBase::stopTracking();
        }
    }
    // The reference from building stays with pages; this second one is for the frame and is
    // released when the page is taken out.
    page->addRef();
    pageFrame->addSubView(page);
    currentPage = page;
    currentEntry = entry;
}

// A folder gets its value preferences stacked in one view, and a preference builds a single view
// for the whole rect. Null means there is nothing to show, and the caller then uses a label.
UView* GPreferenceEditor::createPage(GTreeEntry* entry, const URect& rect) {
    if (!entry) return nullptr;
    if (!editorPreferenceOf(entry) && editorHoldsPreference(entry)) {
        const int32 m = editorMetric(*this, UScheme::kMargin);
        const int32 dh = editorMetric(*this, UScheme::kDataFieldHeight);
        // The value preferences in sort-key order; equal keys keep the tree's order.
        std::vector<GPreference*> ordered;
        for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling()) {
            GPreference* preference = editorPreferenceOf(sub);
            if (!preference || !preference->isValuePreference()) continue;
            // The walk goes past keys that are smaller or equal and inserts before the first
            // greater one. Keys b, a, b end up as a and then the two b in their tree order.
            auto at = ordered.begin();
            while (at != ordered.end() && !(preference->getSortKey().compare((*at)->getSortKey()) < 0)) ++at;
            ordered.insert(at, preference);
        }
        const int32 width = rect.rect.getWidth();
        int32 top = m;
        UView* page = nullptr;
        for (GPreference* preference : ordered) {
            UView* view = preference->createView(editorRect(m, top, width - 2 * m, top + dh));
            // A preference without a view takes no room on the page and stays untouched, so
            // applyTouched leaves it alone.
            if (!view) continue;
            String tip;
            if (preference->getTipId(tip)) view->setTooltipID(tip.text16());
            // From now on the preference has a control the user may edit, so Apply and OK must
            // include it.
            preference->setTouched(true);
            // Made only once there is a view to hold. A folder whose preferences build none
            // therefore returns null. The size is provisional until sizeToContent.
            if (!page) page = new UView(editorRect(0, 0, 10, 10), nullptr);
            page->addSubView(view);
            // Continues from the view's real bottom, since a control may differ from dh. With m =
            // 8 and dh = 18 the first spans 8 to 26 and the next starts at 34; had the first come
            // out 40 high, the next would start at 56.
            top = view->getFrameRect().rect.bottom + m;
        }
        if (page) page->sizeToContent(m, m);
        return page;
    }
    GPreference* preference = editorPreferenceOf(entry);
    if (!preference) return nullptr;
    UView* page = preference->createView(rect);
    if (page) preference->setTouched(true);
    return page;
}

// The touched flags stay set. The pages remain open after Apply, so edits made later on them are
// taken by the next Apply or OK.
void GPreferenceEditor::applyTouched() {
    if (!manager) return;
    std::vector<GPreference*> all;
    manager->collectAll(all);
    for (GPreference* preference : all)
        if (preference->isTouched()) preference->apply();
}

// Resets just what the shown page holds: the selected page preference, or the value preferences
// directly in the selected folder. Page preferences and subfolders below it have pages of their
// own and are left out.
void GPreferenceEditor::resetShownPage() {
    GTreeEntry* entry = getSelectedEntry();
    if (!entry) return;
    if (GPreference* preference = editorPreferenceOf(entry)) {
        if (!preference->isValuePreference()) preference->resetToDefault();
        return;
    }
    for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling())
        if (GPreference* preference = editorPreferenceOf(sub); preference && preference->isValuePreference())
            preference->resetToDefault();
}

void GPreferenceEditor::notify(CmObject* sender, int32 message) {
    if (treeViewer && sender == treeViewer) {
        // Other messages of the viewer end here too and do not reach the base class.
        if (message == GTreeViewerBase::kChanged) showSelectedPage();
        return;
    }
    // Only a changed value is handled by tag. Any other message leaves value null and goes to the
    // base class.
    UValue* value = message == UValue::kChanged ? UValue::cast(sender) : nullptr;
    if (!value) return UModalDialog::notify(sender, message);
    const int32 tag = value->getTag();
    switch (tag) {
    case kOkButton:
    case kCancelButton:
        // A button's value also reports when it goes back to 0; only switching on ends the dialog.
        if (value->getValue() == 0) return;
        if (tag == kOkButton) {
            // The order carries the edits outwards: apply passes them to the preferences, storeAll
            // writes these to the settings pool, and save writes the pool. Storing first would
            // save the values from before the edits.
            applyTouched();
            UDesktop* desktop = UDesktop::instance();
            if (desktop) desktop->setBusyCursor(true);
            if (manager) manager->storeAll();
            if (FDefaultPool* pool = FDefaultPool::instance()) pool->save(true);
            if (desktop) desktop->setBusyCursor(false);
        }
        // Cancel comes straight here, so touched preferences are not applied. What an earlier
        // Apply did is not taken back.
        endDialog(tag);
        return;
    case kMarkingCheckBox:
        // Both directions count for the check box, so there is no test for 0 as with the buttons.
        setMarkMode(value->getValue() > 0);
        return;
    case kApplyButton:
    case kDefaultsButton:
    case kStoreButton:
    case kRenameButton:
    case kDeleteButton:
        // A button acts when it turns on and is put back off, which reports nothing further.
        if (value->getValue() == 0) return;
        value->setValue(0);
        break;
    default:
        return UModalDialog::notify(sender, message);
    }
    // Only the five button tags set back to 0 above get this far; all other paths have returned.
    switch (tag) {
    case kApplyButton:
        applyTouched();
        break;
    case kDefaultsButton:
        resetShownPage();
        break;
    case kStoreButton:
        if (presetValue) presetValue->storePreset(nullptr);
        break;
    case kRenameButton:
        if (presetValue) presetValue->renameCurrentPreset(nullptr);
        break;
    case kDeleteButton:
        if (presetValue) presetValue->removeCurrentPreset();
        break;
    default:
        break;
    }
}

int32 GPreferenceEditor::handleMessage(FMessage* message) {
    if (message && message->isMessage(GAction::kInterpretMessage)) {
        CmObject* object = message->getObject(GAction::kActionAttribute);
        if (object && object->isTypeOf("GAction")) {
            auto* action = static_cast<GAction*>(object);
            // The program's Preferences command, given while the dialog is open, closes it the way
            // Cancel does. Answering 1 reports the command as handled.
            if (action->getCategory() == GCommand::kFileCategory &&
                action->getName() == GCommand::kPreferencesName) {
                endDialog(kCancelButton);
                return 1;
            }
        }
    }
    return UModalDialog::handleMessage(message);
}

void GPreferenceEditor::addRowButton(const URect& frame, int32 tag, const char16* title, uint32 attach) {
    addButton(frame, tag, title);
    if (UControl* control = findControlByTag(this, tag)) {
        control->sizeToContent(0, 0);
        // A button never ends up narrower than the frame asked for, but a long title may make it
        // wider. For a frame of 80 x 20, content of 60 x 20 is set back to 80 x 20, while 110 x 20
        // stays. Callers therefore read the real frame before placing a neighbour.
        if (control->getFrameRect().rect.getWidth() < frame.rect.getWidth() ||
            control->getFrameRect().rect.getHeight() != frame.rect.getHeight())
            control->setSize(frame, false);
        control->setAttach(attach);
    }
}

void GPreferenceEditor::buildPresetRow(int32 m, int32 bh, int32 bw) {
    FPresetPool* pool = FPresetPool::instance();
    FPresetList* list = pool ? pool->getPresetList(kPresetListName, FPresetList::kFolder, nullptr) : nullptr;
    // No row is built then, and presetValue stays null, which the Store, Rename and Delete
    // branches of notify test for.
    if (!list) return;
    presetValue = new UPresetListValue(manager, list, UPresetListValue::kAttributeSnapshots);
    // The value holds the list now.
    list->release();

    const int32 rowTop = kInitialHeight - m - bh;
    const int32 rowHeight = bh + 3 * m;
    auto* row = new UFrame(editorRect(m, rowTop, kInitialWidth - m, rowTop + rowHeight),
                           kEditorMainFrameStyle, nullptr);
    row->setAttach(UView::kAttachLeft | UView::kAttachRight | UView::kAttachBottom);
    addSubView(row);
    const int32 dh = editorMetric(*this, UScheme::kDataFieldHeight);
    auto* label = new ULabel(editorRect(0, kEditorPresetLabelTop, 10, kEditorPresetLabelBottom),
                             FTranslatedString::get(kEditorPresetLabel), 0, kEditorLabelAutoSize);
    label->sizeToContent(0, 0);
    row->addSubView(label);
    // The label and the menu are subviews of the row, so their coordinates start at the row's own
    // corner.
    const int32 menuTop = label->getFrameRect().rect.bottom;
    row->addSubView(new UPresetOptionMenu(editorRect(0, menuTop, kEditorPresetMenuWidth, menuTop + dh),
                                          kEditorPresetMenuStyle, presetValue));
    // The buttons are the dialog's own: their values report to it by tag.
    int32 left = m + kEditorPresetMenuWidth + 2 * m;
    // These are dialog coordinates, hence the added rowTop. With m = 8 the buttons start at x = 8
    // + 110 + 16 = 134 and 4 + 2 = 6 below the top of the row.
    const int32 top = rowTop + m / 2 + 2;
    const struct {
        int32 tag;
        const char16* title;
    } buttons[] = {{kStoreButton, kEditorStoreText.key},
                   {kRenameButton, kEditorRenameButton.key},
                   {kDeleteButton, FStandardTexts::kDelete.key}};
    for (const auto& button : buttons) {
        addRowButton(editorRect(left, top, left + bw, top + bh), button.tag, button.title,
                     UView::kAttachLeft | UView::kAttachBottom);
        UControl* control = findControlByTag(this, button.tag);
        // The next button follows the real right edge, as a translated title can make a button
        // wider than bw. The check box takes the position after the last one.
        left = (control ? control->getFrameRect().rect.right : left + bw) + m;
    }
    UScheme* scheme = getScheme();
    if (!scheme) scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    auto* checkValue = new UValue;
    // Makes the dialog the receiver of the value's changes; they arrive in notify under this tag
    // and switch the marking mode.
    checkValue->setController(this, kMarkingCheckBox, false);
    if (UView* check =
            scheme ? scheme->createControl(UScheme::kCheckBox, editorRect(left, top, left + 2 * bw, top + bh),
                                           0, checkValue, FTranslatedString::get(kEditorMarkedOnly))
                   : nullptr) {
        check->sizeToContent(0, 0);
        check->setAttach(UView::kAttachLeft | UView::kAttachBottom);
        addSubView(check);
    }
    // Gives up the reference from creation. If no scheme was found and no check box was made, this
    // frees the value.
    checkValue->release();
    // The dialog grows by the row and a margin.
    UPoint size;
    getSize(size);
    setSize(UPoint(size.x, size.y + rowHeight + m));
}

void GPreferenceEditor::setMarkMode(bool on) {
    // An unchanged state must return, because every pass moves the widths by delta. Without a tree
    // there is nothing to mark.
    if (!treeView || !treeViewer || on == markMode) return;
    // The matching end call at the bottom is made only if this call answered 1, so collecting
    // begun elsewhere is not ended here.
    const bool collecting = treeViewer->beginCollectingUpdates() == 1;
    auto* columns = new UColumnList;
    // The same signed amount goes to the tree view and the dialog, so turning the mode on and off
    // again takes back exactly what was added.
    const int32 delta = on ? kMarkColumnWidth : -kMarkColumnWidth;
    if (on) {
        // The first column takes the viewer's width as it is before the tree view is widened
        // below; the added width is left for the marking column.
        columns->addColumn(treeViewer->getFrameRect().rect.getWidth(), FTranslatedString::get(kEditorTitle),
                           kFirstColumnMinimum);
        columns->addColumn(kMarkColumnWidth, FTranslatedString::get(kEditorStoreText), kMarkColumnWidth);
        treeView->setStyle(kEditorMarkingScrollOptions);
        treeView->showHeader(true);
    } else {
        if (treeView->getHeaderView()) treeView->setHeaderView(nullptr);
        treeView->clearStyle(kEditorMarkingScrollOptions);
    }
    URect frame = treeView->getFrameRect();
    frame.rect.right += delta;
    treeView->setSize(frame, false);
    UPoint size;
    getSize(size);
    setSize(UPoint(size.x + delta, size.y));
    treeViewer->setDrawingOption(GTreeViewerBase::kColumnLines, on);
    treeViewer->setDrawingOption(GTreeViewerBase::kRowLines, on);
    // Switches this one flag off while marking and back on afterwards, leaving the informer's
    // other flags as they are.
    if (GTreeInformer* informer = treeViewer->getInformer())
        informer->setFlags(on ? informer->getFlags() & ~kNoActivationFlag
                              : informer->getFlags() | kNoActivationFlag);
    // From here on the manager's storeAttributes, and with it a stored preset, covers the marked
    // pages only.
    if (manager) manager->setStoreMarkedOnly(on);
    // Leaving the mode passes a list without columns, which replaces the two set when it was
    // turned on.
    treeView->setColumnList(columns);
    columns->release();
    markMode = on;
    if (collecting) treeViewer->endCollectingUpdates();
    redraw();
}
