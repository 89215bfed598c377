// The preferences dialog without a window: its tree and page order, the folder pages in sort-key
// order, Apply, Defaults, OK and Cancel on the edit copies, the remembered page, page sizes, the
// marking mode and the presets row.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/preferences/ipreferenceviews.h"
#include "sequencer/ui/preferences/window/gpreferenceeditor.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"
#include "tests/support/scopedenv.h"
#include "tests/support/scriptednames.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/headlessmainloop.h"
#include "tests/support/ui/scopeddefaultscheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int32 kEditorMargin = 4;
constexpr int32 kEditorButtonHeight = 20;
constexpr int32 kEditorFieldHeight = 20;
constexpr const char8* kEditorGroup = "PreferenceEditorTest";

// A page preference: a plain view of a fixed size, optionally following all four edges.
class SizedPagePreference : public GPreference {
public:
    SizedPagePreference(const char16* title, int32 width, int32 height, bool stretches)
        : GPreference(title), width(width), height(height), stretches(stretches) {}

    UView* createView(const URect&) override {
        ++built;
        auto* view = new UView(URect(FRect(0, 0, width, height)), nullptr);
        if (stretches) view->setAttach(UView::kAttachAll);
        return view;
    }
    void resetToDefault() override { ++resets; }

    int32 width;
    int32 height;
    bool stretches;
    int32 built = 0;
    int32 resets = 0;
};

std::string text8(const String& text) {
    return text.text8() ? std::string(text.text8()) : std::string();
}

// A manager with this tree (sort keys in brackets):
//
//   General        Beta [b], Alpha [a], Gamma [c]
//     Sub          Delta
//   Transport      Return to Start Position on Stop
//   Pages          Small (a page 50 x 40), Big (a page 900 x 600), Stretch (follows all edges)
class PreferenceEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(IPreferenceViews::instance(), nullptr);
        scheme.get().setMetric(UScheme::kMargin, kEditorMargin);
        scheme.get().setMetric(UScheme::kButtonHeight, kEditorButtonHeight);
        scheme.get().setMetric(UScheme::kButtonWidth, 80);
        scheme.get().setMetric(UScheme::kDataFieldHeight, kEditorFieldHeight);
        pool().removeDefaults(GPreferenceEditor::kSettingsGroup);
        pool().removeDefaults(kEditorGroup);
        manager = new GPreferenceManager;
        beta = value(u"General", u"Beta", "b", 10);
        alpha = value(u"General", u"Alpha", "a", 20);
        gamma = value(u"General", u"Gamma", "c", 30);
        delta = value(u"General/Sub", u"Delta", nullptr, 40);
        returnToStart = value(u"Transport", u"Return to Start Position on Stop", nullptr, 0);
        small = page(u"Small", 50, 40, false);
        big = page(u"Big", 900, 600, false);
        stretch = page(u"Stretch", 900, 600, true);
    }
    void TearDown() override {
        manager->release();
        pool().removeDefaults(GPreferenceEditor::kSettingsGroup);
        pool().removeDefaults(kEditorGroup);
    }

    static FDefaultPool& pool() { return *FDefaultPool::instance(); }

    GPreferenceValue* value(const char16* folder, const char16* title, const char8* sortKey, int32 number) {
        auto* preference = new GPreferenceValue(GPreferenceValue::kValueBox, title);
        preference->getValue()->setValue(number);
        preference->getDefaultValue()->setValue(number);
        String key(title);
        preference->setSettingsKey(kEditorGroup, key.text8());
        GPreferencePath path(folder);
        EXPECT_TRUE(manager->addPreference(preference, path, sortKey));
        return preference;
    }
    SizedPagePreference* page(const char16* title, int32 width, int32 height, bool stretches) {
        auto* preference = new SizedPagePreference(title, width, height, stretches);
        GPreferencePath path(u"Pages");
        EXPECT_TRUE(manager->addPreference(preference, path));
        return preference;
    }
    GTreeEntry* pageNamed(const char16* name) {
        std::vector<GTreeEntry*> order;
        GPreferenceEditor::collectPages(manager->getTree(), order);
        const int32 index = GPreferenceEditor::findPage(manager->getTree(), name);
        return index < 0 ? nullptr : order[size_t(index)];
    }
    static void press(GPreferenceEditor& dialog, int32 tag) {
        UValue* button = dialog.findButtonValue(tag);
        ASSERT_NE(button, nullptr) << tag;
        button->plugSetValueEdited(1);
    }
    static std::string header(GPreferenceEditor& dialog) {
        String shown;
        dialog.getPageTitle()->getText(shown);
        return text8(shown);
    }
    static UPoint sizeOf(GPreferenceEditor& dialog) {
        UPoint size;
        dialog.getSize(size);
        return size;
    }

    ScopedDefaultScheme scheme;
    GPreferenceManager* manager = nullptr;
    GPreferenceValue* alpha = nullptr;
    GPreferenceValue* beta = nullptr;
    GPreferenceValue* gamma = nullptr;
    GPreferenceValue* delta = nullptr;
    GPreferenceValue* returnToStart = nullptr;
    SizedPagePreference* small = nullptr;
    SizedPagePreference* big = nullptr;
    SizedPagePreference* stretch = nullptr;
};

TEST_F(PreferenceEditorTest, OpensAt550By350OnTheFirstPageWithItsPathAsHeader) {
    auto* dialog = new GPreferenceEditor(manager, -1);
    EXPECT_EQ(text8(dialog->getName()), "Preferences");
    const UPoint size = sizeOf(*dialog);
    EXPECT_EQ(size.x, 550);
    EXPECT_EQ(size.y, 350);
    URect limits;
    dialog->getSizeLimits(limits);
    EXPECT_EQ(limits.rect, FRect(500, 300, 50000, 50000));
    ASSERT_NE(dialog->getTreeView(), nullptr);
    EXPECT_GE(dialog->getTreeView()->getFrameRect().rect.getWidth(), GPreferenceEditor::kTreeWidth);
    EXPECT_EQ(dialog->getPageTitle()->getFrameRect().rect.getHeight(), GPreferenceEditor::kHeaderHeight);
    EXPECT_EQ(dialog->getPageFrame()->getStyle(), 3);
    for (int32 tag : {1, -1, 1000, 1001}) EXPECT_NE(dialog->findButtonValue(tag), nullptr) << tag;
    for (int32 tag : {1002, 1003, 1004}) EXPECT_EQ(dialog->findButtonValue(tag), nullptr) << "no presets row";
    EXPECT_EQ(dialog->getSelectedEntry(), pageNamed(u"General"));
    EXPECT_EQ(header(*dialog), "General");
    dialog->release();
}

// The page header reads light on the scheme's "preferenceheader" background, in the scheme font
// "dataXL".
TEST_F(PreferenceEditorTest, TheHeaderShowsThePathLightOnThePreferenceHeaderColour) {
    auto* dialog = new GPreferenceEditor(manager, 0);
    UTextDisplay* title = dialog->getPageTitle();
    ASSERT_NE(title, nullptr);
    UScheme* scheme = dialog->getScheme();
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(title->getFont().getColor().getARGB(), UColor(3).getARGB()) << "standard colour 3";
    EXPECT_EQ(title->getBackgroundColor().getARGB(),
              scheme->getColor(UScheme::getColorIndex(GPreferenceEditor::kHeaderColor)).getARGB());
    EXPECT_EQ(title->getFont().getSize(),
              scheme->getFont(UScheme::getFontIndex(GPreferenceEditor::kHeaderFont)).getSize());
    dialog->release();
}

TEST_F(PreferenceEditorTest, PagesAreFoldersAndPagePreferencesDepthFirstAndFoundByPath) {
    std::vector<GTreeEntry*> order;
    GPreferenceEditor::collectPages(manager->getTree(), order);
    std::vector<std::string> paths;
    for (GTreeEntry* entry : order) {
        String path;
        ASSERT_TRUE(GPreferenceEditor::pathText(entry, path));
        paths.push_back(text8(path));
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"General", "General-Sub", "Transport", "Pages", "Pages-Small",
                                               "Pages-Big", "Pages-Stretch"}))
        << "value preferences are controls of their folder's page, not pages";
    struct Case {
        const char16* name;
        int32 index;
    };
    const Case cases[] = {
        {u"General", 0},  {u"General-Sub", 1}, {u"Pages-Big", 5}, {u"Preferences-General", -1},
        {u"general", -1}, {u"Sub", -1},        {u"", -1},         {nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GPreferenceEditor::findPage(manager->getTree(), c.name), c.index);
    }
    String rootPath;
    EXPECT_FALSE(GPreferenceEditor::pathText(manager->getTree()->getRoot(), rootPath));
}

TEST_F(PreferenceEditorTest, AFolderPageStacksItsOwnValuePreferencesInSortKeyOrder) {
    auto* dialog = new GPreferenceEditor(manager, 0);
    UView* shown = dialog->getCurrentPage();
    ASSERT_NE(shown, nullptr);
    std::vector<int32> tops;
    for (GPreferenceValue* preference : {alpha, beta, gamma}) {
        ASSERT_NE(preference->getEditValue(), nullptr) << "its control was built";
        EXPECT_TRUE(preference->isTouched());
    }
    EXPECT_EQ(delta->getEditValue(), nullptr) << "a sub-folder's preference is on its own page";
    EXPECT_FALSE(delta->isTouched());
    ASSERT_EQ(shown->countSubViews(), 3);
    for (int32 i = 0; i < 3; ++i) {
        auto* control = dynamic_cast<UTextDisplay*>(shown->getSubViewAt(i));
        ASSERT_NE(control, nullptr);
        tops.push_back(control->getFrameRect().rect.top);
        String title(control->getName());
        EXPECT_EQ(text8(title), (std::vector<std::string>{"Alpha", "Beta", "Gamma"})[size_t(i)]);
    }
    EXPECT_EQ(tops, (std::vector<int32>{kEditorMargin, 2 * kEditorMargin + kEditorFieldHeight,
                                        3 * kEditorMargin + 2 * kEditorFieldHeight}));
    dialog->release();
    EXPECT_EQ(alpha->getEditValue(), nullptr) << "closing forgets the edit copies";
    EXPECT_FALSE(alpha->isTouched());
}

TEST_F(PreferenceEditorTest, ApplyDefaultsCancelAndOkActOnTheEditCopies) {
    struct Case {
        const char* name;
        bool browseSub;   // also show General-Sub before acting
        int32 button;     // pressed after editing Alpha (and Delta when shown) to 500
        int32 alphaAfter; // the program's values afterwards
        int32 deltaAfter;
        int32 alphaEdit; // Alpha's edit copy afterwards (-1: closed)
    };
    const Case cases[] = {
        {"apply applies every shown page", true, GPreferenceEditor::kApplyButton, 500, 500, 500},
        {"apply leaves unbuilt pages", false, GPreferenceEditor::kApplyButton, 500, 40, 500},
        {"defaults resets the shown folder only", true, GPreferenceEditor::kDefaultsButton, 20, 40, 20},
        {"cancel applies nothing", true, GPreferenceEditor::kCancelButton, 20, 40, -1},
        {"ok applies", true, GPreferenceEditor::kOkButton, 500, 500, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alpha->getValue()->setValue(20);
        delta->getValue()->setValue(40);
        auto* dialog = new GPreferenceEditor(manager, 0);
        if (c.browseSub) {
            dialog->selectEntry(pageNamed(u"General-Sub"));
            ASSERT_NE(delta->getEditValue(), nullptr);
            delta->getEditValue()->setValue(500);
            dialog->selectEntry(pageNamed(u"General"));
        }
        ASSERT_NE(alpha->getEditValue(), nullptr);
        alpha->getEditValue()->setValue(500);
        EXPECT_EQ(alpha->getValue()->getValue(), 20) << "editing changes only the copy";
        press(*dialog, c.button);
        EXPECT_EQ(alpha->getValue()->getValue(), c.alphaAfter);
        EXPECT_EQ(delta->getValue()->getValue(), c.deltaAfter);
        if (c.alphaEdit >= 0) {
            ASSERT_NE(alpha->getEditValue(), nullptr);
            EXPECT_EQ(alpha->getEditValue()->getValue(), c.alphaEdit);
            if (c.button == GPreferenceEditor::kDefaultsButton) {
                EXPECT_EQ(delta->getEditValue()->getValue(), 500) << "a sub-folder keeps its edits";
            }
        }
        const bool ended =
            c.button == GPreferenceEditor::kOkButton || c.button == GPreferenceEditor::kCancelButton;
        EXPECT_EQ(dialog->hasEnded(), ended);
        if (ended) {
            EXPECT_EQ(dialog->getDialogResult(), c.button);
        }
        dialog->release();
    }
}

TEST_F(PreferenceEditorTest, OkStoresEveryPreferenceInTheSettings) {
    manager->restoreAll();
    auto* dialog = new GPreferenceEditor(manager, 2);
    ASSERT_EQ(header(*dialog), "Transport");
    returnToStart->getEditValue()->setValue(1);
    press(*dialog, GPreferenceEditor::kOkButton);
    dialog->release();
    int32 stored = -1;
    ASSERT_TRUE(pool().getInt(kEditorGroup, "Return to Start Position on Stop", stored));
    EXPECT_EQ(stored, 1);
}

TEST_F(PreferenceEditorTest, DefaultsOnAPagePreferenceResetsThatPage) {
    auto* dialog =
        new GPreferenceEditor(manager, GPreferenceEditor::findPage(manager->getTree(), u"Pages-Small"));
    press(*dialog, GPreferenceEditor::kDefaultsButton);
    EXPECT_EQ(small->resets, 1);
    EXPECT_EQ(big->resets, 0);
    dialog->selectEntry(pageNamed(u"Pages"));
    EXPECT_EQ(header(*dialog), "Pages");
    press(*dialog, GPreferenceEditor::kDefaultsButton);
    EXPECT_EQ(small->resets, 1) << "a folder's Defaults resets only its value preferences";
    dialog->release();
}

TEST_F(PreferenceEditorTest, TheSelectedPageIsRememberedAndABadRememberedPageOpensTheFirst) {
    struct Case {
        const char* name;
        int32 stored; // written into "FocusEntry" before opening; -100: nothing stored
        const char16* opened;
    };
    const Case cases[] = {
        {"nothing stored", -100, u"General"},   {"a page", 5, u"Pages-Big"},
        {"the last page", 6, u"Pages-Stretch"}, {"beyond the last", 7, u"General"},
        {"far beyond", 2000000000, u"General"}, {"negative", -5, u"General"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pool().removeDefaults(GPreferenceEditor::kSettingsGroup);
        if (c.stored != -100)
            pool().setInt(GPreferenceEditor::kSettingsGroup, GPreferenceEditor::kFocusEntryKey,
                          int64(c.stored));
        auto* dialog = new GPreferenceEditor(manager, -1);
        EXPECT_EQ(dialog->getSelectedEntry(), pageNamed(c.opened));
        dialog->release();
    }
    auto* dialog = new GPreferenceEditor(manager, 0);
    dialog->selectEntry(pageNamed(u"Transport"));
    dialog->release();
    int32 stored = -1;
    ASSERT_TRUE(pool().getInt(GPreferenceEditor::kSettingsGroup, GPreferenceEditor::kFocusEntryKey, stored));
    EXPECT_EQ(stored, 2) << "written when the dialog closes";
    dialog = new GPreferenceEditor(manager, -1);
    EXPECT_EQ(header(*dialog), "Transport");
    dialog->release();
}

TEST_F(PreferenceEditorTest, ALargePageGrowsTheDialogAndAStretchingPageNever) {
    auto* dialog = new GPreferenceEditor(manager, 0);
    const UPoint before = sizeOf(*dialog);
    const URect frameBefore = dialog->getPageFrame()->getClientRect();
    dialog->selectEntry(pageNamed(u"Pages-Stretch"));
    EXPECT_EQ(sizeOf(*dialog).x, before.x);
    EXPECT_EQ(sizeOf(*dialog).y, before.y);
    EXPECT_EQ(dialog->getCurrentPage()->getFrameRect().rect.getWidth(), frameBefore.rect.getWidth())
        << "fitted to the page frame";
    dialog->selectEntry(pageNamed(u"Pages-Small"));
    EXPECT_EQ(sizeOf(*dialog).x, before.x);
    dialog->selectEntry(pageNamed(u"Pages-Big"));
    const UPoint grown = sizeOf(*dialog);
    EXPECT_EQ(grown.x - before.x, 900 - frameBefore.rect.getWidth());
    EXPECT_EQ(grown.y - before.y, 600 - frameBefore.rect.getHeight());
    dialog->selectEntry(pageNamed(u"Pages-Stretch"));
    dialog->selectEntry(pageNamed(u"Pages-Big"));
    EXPECT_EQ(sizeOf(*dialog).x, grown.x) << "shown again, it fits already";
    EXPECT_EQ(big->built, 1) << "a page is built once per opening";
    dialog->release();
}

// A click on the row of a page taller than the page frame grows the dialog under the held mouse:
// the tree's selection tracking ends there instead of following the mouse over the moved rows.
TEST_F(PreferenceEditorTest, AClickThatGrowsTheDialogEndsTheTreesMouseTracking) {
    UController ui;
    FakeEventHandler events;
    struct Case {
        const char16* page;
        bool grows;
    };
    const Case cases[] = {{u"Pages-Big", true}, {u"Pages-Small", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(text8(String(c.page)));
        auto* dialog = new GPreferenceEditor(manager, 0);
        GTreeViewer* viewer = dialog->getTreeViewer();
        ASSERT_NE(viewer, nullptr);
        GTreeRow row;
        row.entry = pageNamed(c.page);
        URect rect;
        ASSERT_TRUE(viewer->locateRect(row, rect));
        const UPoint where(rect.rect.left + 10, rect.rect.top + rect.rect.getHeight() / 2);
        UPoint screen(where);
        viewer->clientToScreen(screen);
        events.mouse = screen;
        events.buttons = 1;
        ui.setMouseEvent(screen, 1);
        const UPoint before = sizeOf(*dialog);
        int32 steps = 0;
        // The button stays down until the tenth step.
        events.onFlush = [&] {
            if (++steps >= 10) events.buttons = 0;
        };
        viewer->clickSelect(where, false);
        events.onFlush = nullptr;
        events.buttons = 0;
        EXPECT_EQ(header(*dialog), text8(String(c.page)));
        EXPECT_EQ(sizeOf(*dialog).y > before.y, c.grows);
        EXPECT_EQ(steps, c.grows ? 1 : 10);
        dialog->release();
    }
}

TEST_F(PreferenceEditorTest, AnEmptyFolderShowsTheFallbackPage) {
    GPreferencePath empty(u"Empty");
    ASSERT_NE(manager->findEntry(empty, true), nullptr);
    auto* dialog = new GPreferenceEditor(manager, GPreferenceEditor::findPage(manager->getTree(), u"Empty"));
    ASSERT_NE(dialog->getCurrentPage(), nullptr);
    EXPECT_STREQ(dialog->getCurrentPage()->getClassName(), "ULabel");
    EXPECT_EQ(text8(dialog->getCurrentPage()->getName()), "Select an entry...");
    dialog->release();
}

TEST_F(PreferenceEditorTest, TheFilePreferencesCommandClosesIt) {
    struct Case {
        const char8* category;
        const char8* name;
        int32 answer;
    };
    const Case cases[] = {
        {GCommand::kFileCategory, GCommand::kPreferencesName, 1},
        {GCommand::kFileCategory, "preferences", 0},
        {"Edit", GCommand::kPreferencesName, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new GPreferenceEditor(manager, 0);
        FMessage request(GAction::kInterpretMessage);
        request.setObject(GAction::kActionAttribute, new GAction(c.category, c.name), 1);
        const int32 answer = dialog->handleMessage(&request);
        if (c.answer == 1) {
            EXPECT_EQ(answer, 1);
        }
        EXPECT_EQ(dialog->hasEnded(), c.answer == 1);
        dialog->release();
    }
}

TEST_F(PreferenceEditorTest, MarkingModeWidensTheTreeAndStoresMarkedPagesOnly) {
    auto* dialog = new GPreferenceEditor(manager, 0);
    const int32 width = sizeOf(*dialog).x;
    const int32 treeWidth = dialog->getTreeView()->getFrameRect().rect.getWidth();
    dialog->setMarkMode(true);
    EXPECT_TRUE(manager->isStoreMarkedOnly());
    EXPECT_EQ(sizeOf(*dialog).x, width + GPreferenceEditor::kMarkColumnWidth);
    EXPECT_EQ(dialog->getTreeView()->getFrameRect().rect.getWidth(),
              treeWidth + GPreferenceEditor::kMarkColumnWidth);
    EXPECT_FALSE(dialog->getTreeViewer()->getInformer()->hasFlag(GPreferenceEditor::kNoActivationFlag));
    dialog->setMarkMode(false);
    EXPECT_FALSE(manager->isStoreMarkedOnly());
    EXPECT_EQ(sizeOf(*dialog).x, width);
    EXPECT_TRUE(dialog->getTreeViewer()->getInformer()->hasFlag(GPreferenceEditor::kNoActivationFlag));
    dialog->setMarkMode(true);
    dialog->release();
    EXPECT_FALSE(manager->isStoreMarkedOnly()) << "switched off when the dialog closes";
}

// The presets row: "Configurations" presets of all preferences, stored from the edit copies, with
// only the marked pages while marking is on.
TEST_F(PreferenceEditorTest, PresetsHoldTheEditStateAndWithMarkingOnlyTheMarkedPages) {
    TempFolder temp("prefs-presets");
    ASSERT_TRUE(temp.ok());
    // The user data folder below the private folder.
    ScopedEnv config("XDG_CONFIG_HOME", temp.nativeOf("config"));
    FNPath::setApplicationFolderNames(u"Tolvane", u"Preference Editor Test");
    manager->setPresetsEnabled(true);
    // A password on a marked page: its text is never part of a preset.
    auto* password = new GPreferenceValue(GPreferenceValue::kPassword, u"Secret");
    password->setSettingsKey(kEditorGroup, "Secret");
    GPreferencePath transport(u"Transport");
    ASSERT_TRUE(manager->addPreference(password, transport));
    static_cast<UStringValue*>(password->getValue())->setString(u"hunter2");
    ScriptedNames names({u"Edited", u"Marked"});
    auto* dialog = new GPreferenceEditor(manager, 0);
    for (int32 tag : {1002, 1003, 1004}) EXPECT_NE(dialog->findButtonValue(tag), nullptr) << tag;
    ASSERT_NE(dialog->getPresetValue(), nullptr);
    ASSERT_NE(dialog->getPresetValue()->getList(), nullptr);
    EXPECT_GT(sizeOf(*dialog).y, 350) << "the dialog grows by the presets row";
    alpha->getEditValue()->setValue(500);
    press(*dialog, GPreferenceEditor::kStoreButton);
    dialog->setMarkMode(true);
    std::vector<GTreeEntry*> order;
    GPreferenceEditor::collectPages(manager->getTree(), order);
    for (GTreeEntry* entry : order) entry->setFlag(GTreeEntry::kMark, entry == pageNamed(u"Transport"));
    press(*dialog, GPreferenceEditor::kStoreButton);
    FPresetList* list = dialog->getPresetValue()->getList();
    ASSERT_EQ(names.titles.size(), 2u) << "a name asked for each store";
    ASSERT_EQ(list->countPresets(false), 2);
    EXPECT_EQ(alpha->getValue()->getValue(), 20) << "storing a preset applies nothing";

    // The preset files, found by name below the private data folder.
    auto content = [&](const std::string& file) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.native))
            if (entry.path().filename() == file) {
                std::ifstream in(entry.path());
                return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return std::string();
    };
    const std::string edited = content("Edited.xml");
    const std::string marked = content("Marked.xml");
    ASSERT_FALSE(edited.empty()) << "no preset file in the private data folder";
    ASSERT_FALSE(marked.empty());
    EXPECT_NE(edited.find("500"), std::string::npos) << "the edit copy, not the program's 20";
    EXPECT_NE(edited.find("Return to Start Position on Stop"), std::string::npos);
    EXPECT_NE(marked.find("Return to Start Position on Stop"), std::string::npos);
    EXPECT_EQ(marked.find("Alpha"), std::string::npos) << "an unmarked page";
    for (const std::string* file : {&edited, &marked})
        EXPECT_EQ(file->find("hunter2"), std::string::npos) << "a password in a preset";
    dialog->release();
    for (GTreeEntry* entry : order) entry->setFlag(GTreeEntry::kMark, false);
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}

// A click in the marking column toggles the entry and gives every expandable entry below it the
// same mark; with a modifier held, every expandable entry of the tree. Other columns are left to
// the viewer.
TEST_F(PreferenceEditorTest, AMarkingClickMarksTheEntryAndItsPagesOrWithAModifierTheWholeTree) {
    HeadlessMainLoop loop;
    auto* dialog = new GPreferenceEditor(manager, 0);
    dialog->setMarkMode(true);
    GTreeInformer* informer = dialog->getTreeViewer()->getInformer();
    std::vector<GTreeEntry*> order;
    GPreferenceEditor::collectPages(manager->getTree(), order);
    auto marked = [&] {
        std::vector<std::string> names;
        for (GTreeEntry* entry : order)
            if (entry->hasFlag(GTreeEntry::kMark)) {
                String path;
                GPreferenceEditor::pathText(entry, path);
                names.push_back(text8(path));
            }
        return names;
    };
    struct Case {
        const char* name;
        const char16* clicked;
        int32 column;
        int32 modifiers;
        bool handled;
        std::vector<std::string> marked;
    };
    const std::vector<Case> cases = {
        {"a folder and its pages", u"General", 1, 0, true, {"General", "General-Sub"}},
        {"the same click again clears them", u"General", 1, 0, true, {}},
        {"a page alone", u"Pages-Big", 1, 0, true, {"Pages-Big"}},
        {"the name column is the viewer's", u"Transport", 0, 0, false, {"Pages-Big"}},
        {"shift marks the whole tree",
         u"Transport",
         1,
         IMainLoop::kShift,
         true,
         {"General", "General-Sub", "Transport", "Pages", "Pages-Small", "Pages-Big", "Pages-Stretch"}},
        {"control clears the whole tree", u"Transport", 1, IMainLoop::kControl, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loop.setModifiers(c.modifiers);
        EXPECT_EQ(
            informer->onCellClick(pageNamed(c.clicked), URect(FRect(0, 0, 35, 16)), c.column, nullptr, 0),
            c.handled);
        EXPECT_EQ(marked(), c.marked);
    }
    loop.setModifiers(0);
    dialog->release();
    for (GTreeEntry* entry : order) entry->setFlag(GTreeEntry::kMark, false);
}

} // namespace
