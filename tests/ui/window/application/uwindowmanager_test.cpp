#include "sequencer/ui/window/application/uwindowmanager.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/window/application/uwindowfactory.h"
#include "tests/support/text.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Knows the journal windows whose label starts with "doc"; each belongs to the model it was
// opened for. Restoring opens a new window for the model.
class DocumentWindowFactory : public UWindowFactory {
public:
    explicit DocumentWindowFactory(std::function<JournalWindow*(const char*)> opener) : opener(opener) {}
    const char8* getWindowClassName() const override { return "DocumentWindow"; }
    bool isWindowOfKind(UWindow* window) const override {
        auto* journal = dynamic_cast<JournalWindow*>(window);
        return journal && journal->label.rfind("doc", 0) == 0;
    }
    bool belongsToModel(UWindow* window, FObject* model) const override {
        auto found = models.find(window);
        return found != models.end() && found->second == model;
    }
    UWindow* getWindow(FObject* model) override {
        UWindow* window = open("doc restored", model);
        windowJournal.push_back("made for the model");
        return window;
    }
    bool restoreWindowState(UWindow*, FAttributes& attributes) override {
        String label;
        attributes.getString("label", label);
        windowJournal.push_back("restored " + text8(label));
        return true;
    }
    bool storeWindowState(UWindow* window, FAttributes& attributes, FObject*) override {
        attributes.setString8("label", static_cast<JournalWindow*>(window)->label.c_str());
        return true;
    }
    JournalWindow* open(const char* label, FObject* model) {
        JournalWindow* window = opener(label);
        models[window] = model;
        return window;
    }

    std::function<JournalWindow*(const char*)> opener;
    std::map<UWindow*, FObject*> models;
};

class WindowLayouts : public WindowTest {
protected:
    std::function<JournalWindow*(const char*)> opener() {
        return [this](const char* label) { return openWindow(label); };
    }
    UWindowManager& manager() { return *UWindowManager::instance(); }
    FObject modelA;
    FObject modelB;
};

TEST_F(WindowLayouts, withoutAFactoryNoWindowIsStored) {
    openWindow("doc A");
    openWindow("tool");
    ASSERT_EQ(manager().countFactories(), 0);
    UWindowLayouts* layouts = manager().makeWindowLayouts(nullptr);
    EXPECT_EQ(layouts->countEntries(), 0) << "a program without factories stores an empty set";
    layouts->release();
}

TEST_F(WindowLayouts, factoriesJoinTheManagerForTheirLifetime) {
    {
        DocumentWindowFactory factory(opener());
        EXPECT_EQ(manager().countFactories(), 1);
        EXPECT_EQ(manager().findFactory("DocumentWindow"), &factory);
        EXPECT_EQ(manager().findFactory("Other"), nullptr);
        EXPECT_EQ(manager().findFactory(nullptr), nullptr);
        JournalWindow* document = factory.open("doc A", &modelA);
        EXPECT_EQ(manager().findFactoryForWindow(document), &factory);
        EXPECT_EQ(manager().findFactoryForWindow(openWindow("tool")), nullptr);
    }
    EXPECT_EQ(manager().countFactories(), 0);
}

TEST_F(WindowLayouts, aLayoutStoresTheWindowsOfItsModelAndRestoresThem) {
    DocumentWindowFactory factory(opener());
    factory.open("doc A", &modelA);
    factory.open("doc B", &modelB);
    openWindow("tool");

    UWindowLayouts* all = manager().makeWindowLayouts(nullptr);
    EXPECT_EQ(all->countEntries(), 2) << "only windows a factory knows";
    UWindowLayouts* ofA = manager().makeWindowLayouts(&modelA);
    ASSERT_EQ(ofA->countEntries(), 1);
    EXPECT_EQ(std::string(ofA->getClassName(0)), "DocumentWindow");
    EXPECT_EQ(text8(ofA->getAttributes(0)->getString("label")), "doc A");

    // An empty layout closes the model's windows of that factory and nothing else.
    windowJournal.clear();
    UWindowLayouts empty;
    EXPECT_TRUE(manager().applyWindowLayouts(nullptr, &modelA, &empty));
    EXPECT_EQ(windowJournal, std::vector<std::string>{"doc A destroyed"});

    // The stored layout opens the window again with its state.
    windowJournal.clear();
    EXPECT_TRUE(manager().applyWindowLayouts(nullptr, &modelA, ofA));
    EXPECT_EQ(windowJournal, (std::vector<std::string>{"made for the model", "restored doc A"}));
    EXPECT_FALSE(manager().applyWindowLayouts(nullptr, &modelA, all->getAttributes(0)))
        << "only a layouts object is applied";
    all->release();
    ofA->release();
}

TEST(WindowLayoutsForm, theBinaryFormReadsBackAndRefusesDamagedRecords) {
    UWindowLayouts layouts;
    for (const char* name : {"DocumentWindow", "MixerWindow"}) {
        auto* attributes = new FAttributes;
        attributes->setString8("label", name);
        layouts.addEntry(name, attributes);
    }
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(layouts.save(writer));
    }
    const int64 whole = stream.getSize();
    stream.rewind();
    UWindowLayouts* read = nullptr;
    {
        CmBinaryArchive reader(&stream, false);
        read = UWindowManager::instance()->readWindowLayouts(reader);
    }
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isEqual(&layouts));
    EXPECT_EQ(text8(read->getAttributes(1)->getString("label")), "MixerWindow");
    read->release();

    struct Case {
        const char* behaviour;
        int16 version;
        int32 count;
        int64 keep; // bytes of the real record after the header (-1: all)
    };
    const std::vector<Case> cases = {
        {"another class version", 2, 2, -1},
        {"a negative count", 1, -1, -1},
        {"more entries than allowed", 1, UWindowLayouts::kMaxEntries + 1, -1},
        {"more entries than stored", 1, 3, -1},
        {"cut inside an entry", 1, 2, (whole - 6) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        FMemoryStream damaged;
        damaged.writeInt16(c.version);
        damaged.writeInt32(c.count);
        const int64 body = c.keep < 0 ? whole - 6 : c.keep;
        damaged.writeRaw(static_cast<const char*>(stream.getData()) + 6, body);
        damaged.rewind();
        CmBinaryArchive reader(&damaged, false);
        UWindowLayouts target;
        EXPECT_FALSE(target.load(reader));
        EXPECT_EQ(target.countEntries(), 0);
    }
}

TEST(Workspaces, areReadBoundedAndWrittenBack) {
    UWindowManager& manager = *UWindowManager::instance();
    manager.setDefaultWorkspaces();
    ASSERT_EQ(manager.countWorkspaces(), 1);
    EXPECT_EQ(manager.getWorkspaceName(0), "Main");
    EXPECT_EQ(manager.getWorkspaceName(1), "");
    EXPECT_FALSE(manager.isPerProjectLayout());

    struct Case {
        const char* behaviour;
        std::vector<const char*> names;
        int64 active;
        std::vector<std::string> expected;
        int32 expectedActive;
    };
    const std::vector<Case> cases = {
        {"as stored", {"Main", "Mix", "Record"}, 2, {"Main", "Mix", "Record"}, 2},
        {"an index beyond the list is the first", {"Main", "Mix"}, 5, {"Main", "Mix"}, 0},
        {"a negative index is the first", {"Main", "Mix"}, -1, {"Main", "Mix"}, 0},
        {"empty names are dropped", {"", "Mix"}, 0, {"Mix"}, 0},
        {"no names give the default", {}, 0, {"Main"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        FAttributes stored;
        for (const char* name : c.names) stored.addToStringList(UWindowManager::kWorkspacesKey, name);
        stored.setInt(UWindowManager::kActiveWorkspaceKey, c.active);
        manager.setWorkspaces(stored);
        std::vector<std::string> names;
        for (int32 i = 0; i < manager.countWorkspaces(); ++i) names.push_back(manager.getWorkspaceName(i));
        EXPECT_EQ(names, c.expected);
        EXPECT_EQ(manager.getActiveWorkspaceIndex(), c.expectedActive);
    }

    FAttributes many;
    for (int i = 0; i < 500; ++i)
        many.addToStringList(UWindowManager::kWorkspacesKey, ("W" + std::to_string(i)).c_str());
    auto* projectLayouts = new FAttributes;
    projectLayouts->setInt("Kept", 7);
    many.setObject(UWindowManager::kProjectLayoutsKey, projectLayouts, true);
    manager.setWorkspaces(many);
    EXPECT_LT(manager.countWorkspaces(), 500) << "a stored list is bounded";
    EXPECT_TRUE(manager.hasChanges());
    manager.refresh();
    EXPECT_FALSE(manager.hasChanges());

    FAttributes written;
    manager.fillWorkspaces(written);
    EXPECT_EQ(written.getListCount(UWindowManager::kWorkspacesKey), manager.countWorkspaces());
    FAttributes* kept = written.getAttributes(UWindowManager::kProjectLayoutsKey);
    ASSERT_NE(kept, nullptr) << "the project-layout settings go back unchanged";
    EXPECT_EQ(kept->getIntValue("Kept"), 7);
    manager.setDefaultWorkspaces();
    manager.refresh();
}

TEST(WindowManagerProject, theActiveDocumentsLayoutsAreHeldUntilTakenBack) {
    UWindowManager& manager = *UWindowManager::instance();
    FObject root;
    manager.setCurrentProject(&root);
    EXPECT_EQ(manager.getCurrentProject(), &root);
    auto* layouts = new UWindowLayouts;
    manager.setProjectLayouts(layouts);
    EXPECT_EQ(layouts->getRefCount(), 2);
    CmObject* taken = manager.takeProjectLayouts();
    EXPECT_EQ(taken, layouts);
    EXPECT_EQ(manager.takeProjectLayouts(), nullptr) << "taken once";
    taken->release();
    layouts->release();
    manager.setCurrentProject(nullptr);
    EXPECT_EQ(manager.getCurrentProject(), nullptr);
}

} // namespace
