// The project root's queries and track utilities: where the events begin and end, the project's
// name and its file's renaming (only ever to a plain name beside the file), the document path,
// the contexts of events and nodes, unique track names and track classes by name.
#include "sequencer/base/containers/tarray.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/support/stackedtestevent.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

std::string queriesNarrow(const char16* text) {
    std::string out;
    for (; text && *text; ++text) out += char(*text);
    return out;
}

// The project document: a title, maybe a file, and what the root told it.
class QueriesFakeDocument : public IProjectDocument {
public:
    void rootChanged(IRoot*, int32) override {}
    const char16* getTitle() override { return title.empty() ? nullptr : title.c_str(); }
    void setTitle(const char16* text) override { title = text ? text : u""; }
    const FNPath* getFilePath() override { return file.get(); }
    void setChanged() override {}
    void filePathChanged(const FNPath& path) override {
        file = std::make_unique<FNPath>(path);
        renamed++;
    }

    std::u16string title;
    std::unique_ptr<FNPath> file;
    int32 renamed = 0;
};

// An event without a length of its own.
class PointEvent : public StackedTestEvent {
public:
    explicit PointEvent(double start) : StackedTestEvent(start) {}
    bool isPointEvent() const override { return true; }
};

// A track of another class than `MTrackEvent`.
class QueriesOtherTrack : public MTrackEvent {
public:
    FOBJECT_TYPE(QueriesOtherTrack, MTrackEvent)
    explicit QueriesOtherTrack(MDataNode* node) : MTrackEvent(node) {}
};

StackedTestEvent* span(double start, double length) {
    auto* event = new StackedTestEvent(start);
    event->setLength(length);
    return event;
}

// A track with a content node of that name holding events (the node takes them over).
MTrackEvent* newTrack(const char16* name, std::vector<MEvent*> events = {}) {
    auto* node = new MListNode(name);
    auto* track = new MTrackEvent(node);
    node->release();
    for (MEvent* event : events) EXPECT_TRUE(node->addEvent(event));
    return track;
}

// A root whose content is a track list (the root holds it).
MTrackList* giveTrackList(MRoot* root) {
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    return list;
}

struct QueriesRootDeleter {
    void operator()(MRoot* root) const { root->release(); }
};
using QueriesRootPtr = std::unique_ptr<MRoot, QueriesRootDeleter>;

// Filters

class AcceptFrom : public MEventFilter {
public:
    explicit AcceptFrom(double from) : from(from) {}
    bool accepts(MEvent* event) override { return event->isTrack() || event->getStart() >= from; }
    double from;
};

TEST(RootEventExtent, firstStartAndLastEndWalkTheTracksAndTheirFolders) {
    QueriesRootPtr root(new MRoot(nullptr));
    root->setLength(20.0);
    MTrackList* list = giveTrackList(root.get());
    // A plain track, and a folder whose inner list holds a track with a point event far out: a
    // point event ends where it starts, whatever its length.
    ASSERT_TRUE(list->addEvent(newTrack(u"One", {span(5.0, 10.0), span(2.0, 1.0)})));
    auto* folder = new MTrackEvent;
    auto* inner = new MTrackList(u"Inner");
    folder->setDataNode(inner);
    inner->release();
    ASSERT_TRUE(list->addEvent(folder));
    auto* point = new PointEvent(40.0);
    point->setLength(100.0);
    ASSERT_TRUE(inner->addEvent(newTrack(u"Two", {point, span(30.0, 5.0)})));

    struct Case {
        const char* what;
        MEventFilter* filter;
        double first;
        double last;
    };
    AcceptFrom late(30.0);
    AcceptFrom none(1000.0);
    const Case cases[] = {
        {"every event", nullptr, 2.0, 40.0},
        {"events from 30 s", &late, 30.0, 40.0},
        {"no event passes", &none, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(root->getFirstEventStart(c.filter), c.first);
        EXPECT_DOUBLE_EQ(root->getLastEventEnd(c.filter), c.last);
    }

    // The project grows to the last end plus 10 s, and never shrinks.
    root->getRootInterface()->fitLengthToEvents();
    EXPECT_DOUBLE_EQ(root->getLength(), 50.0);
    root->setLength(300.0);
    root->fitLengthToEvents();
    EXPECT_DOUBLE_EQ(root->getLength(), 300.0);

    // A project without events, with or without a content node.
    QueriesRootPtr empty(new MRoot(nullptr));
    EXPECT_DOUBLE_EQ(empty->getFirstEventStart(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(empty->getLastEventEnd(nullptr), 0.0);
    giveTrackList(empty.get());
    EXPECT_DOUBLE_EQ(empty->getFirstEventStart(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(empty->getLastEventEnd(nullptr), 0.0);
}

// The project's name and its file.
class RootNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("project");
        document.renamed = 0;
        folder.writeFile("project/song.mrp", "RIFF project");
        document.file = std::make_unique<FNPath>(folder.path("project/song.mrp"));
        root.reset(new MRoot(nullptr));
        root->setOwnerDocument(&document);
    }

    // Every entry of a folder of the temporary tree.
    std::set<std::string> entries(const std::string& relative) const {
        std::set<std::string> names;
        if (DIR* dir = opendir(folder.nativeOf(relative).c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.insert(name);
            }
            closedir(dir);
        }
        return names;
    }

    TempFolder folder{"rootqueries"};
    QueriesFakeDocument document;
    QueriesRootPtr root;
};

TEST_F(RootNameTest, theFileIsRenamedOnlyToAPlainNameBesideIt) {
    struct Case {
        std::u16string name;
        // Empty: refused, the file stays where it was.
        std::string result;
    };
    const Case cases[] = {
        {u"Live Set", "Live Set.mrp"},
        {u"Live Set.mrp", "Live Set.mrp"},
        {u"Live Set.wav", "Live Set.mrp"},
        {u"v1.2 take", "v1.mrp"},
        {u"..", ""},
        {u".", ""},
        {u"a\\b", ""},
        {u"a/b", ""},
        {u"../escaped", ""},
        {u"..\\escaped", ""},
        {u"/tmp/escaped", ""},
        {u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(queriesNarrow(c.name.c_str()));
        SetUp();
        const bool done = root->getRootInterface()->setName(c.name.c_str());
        if (c.result.empty()) {
            EXPECT_FALSE(done);
            EXPECT_EQ(entries("project"), std::set<std::string>{"song.mrp"});
            EXPECT_EQ(entries(""), std::set<std::string>{"project"});
            EXPECT_EQ(document.renamed, 0);
            EXPECT_EQ(queriesNarrow(document.file->getName().text16()), "song.mrp");
        } else {
            EXPECT_TRUE(done);
            EXPECT_EQ(entries("project"), std::set<std::string>{c.result});
            EXPECT_EQ(folder.readFile("project/" + c.result), "RIFF project");
            ASSERT_EQ(document.renamed, 1);
            EXPECT_EQ(queriesNarrow(document.file->getName().text16()), c.result);
            EXPECT_EQ(document.file->getFolder(), folder.path("project/song.mrp").getFolder());
        }
        for (const std::string& name : entries("project"))
            std::remove(folder.nativeOf("project/" + name).c_str());
    }
}

TEST_F(RootNameTest, aNameIsNeverGivenOverAnExistingFile) {
    folder.writeFile("project/taken.mrp", "other");
    EXPECT_FALSE(root->getRootInterface()->setName(u"taken"));
    EXPECT_EQ(folder.readFile("project/taken.mrp"), "other");
    EXPECT_EQ(folder.readFile("project/song.mrp"), "RIFF project");
}

TEST_F(RootNameTest, theNameComesFromTheTitleOrTheFile) {
    // With a file: its name, without the extension when it is of the document type.
    EXPECT_EQ(queriesNarrow(root->getName()), "song.mrp");
    FFileType type;
    type.setExtension(u"mrp");
    MRoot::setDocumentFileType(&type);
    EXPECT_EQ(queriesNarrow(root->getName()), "song");
    MRoot::setDocumentFileType(nullptr);

    // Without a file: the title, "Untitled" when there is none; setName sets the title.
    document.file.reset();
    EXPECT_EQ(queriesNarrow(root->getName()), "Untitled");
    root->setName(u"Rehearsal");
    EXPECT_EQ(queriesNarrow(root->getName()), "Rehearsal");
    String title;
    EXPECT_TRUE(root->getTitle(title));
    EXPECT_EQ(queriesNarrow(title.text16()), "Rehearsal");

    // Without a document there is no name and no title.
    QueriesRootPtr alone(new MRoot(nullptr));
    EXPECT_EQ(alone->getName(), nullptr);
    EXPECT_FALSE(alone->getTitle(title));
    EXPECT_FALSE(alone->getRootInterface()->setName(u"x"));
}

TEST(RootDocumentPath, theDocumentsFileElseAStoredPathAttribute) {
    constexpr int32 kPath = int32('P') | int32('A') << 8 | int32('T') << 16 | int32('H') << 24;
    QueriesRootPtr root(new MRoot(nullptr));
    EXPECT_EQ(root->getRootInterface()->getDocumentPath(), nullptr);

    // Kept as an object, or weakly: both count when it is a path.
    FNPath stored(u"\\projects\\kept.mrp", FPath::kFile);
    root->setAttributeObjectByKind(kPath, &stored, 0);
    EXPECT_EQ(root->getDocumentPath(), &stored);
    auto* other = new MListNode(u"not a path");
    root->setAttributeObjectByKind(kPath, other, 0);
    EXPECT_EQ(root->getDocumentPath(), nullptr);
    root->setAttributeObjectByKind(kPath, nullptr, 0);
    other->release();

    QueriesFakeDocument document;
    document.file = std::make_unique<FNPath>(u"\\projects\\open.mrp", FPath::kFile);
    root->setOwnerDocument(&document);
    EXPECT_EQ(root->getRootInterface()->getDocumentPath(), document.file.get());
    root->setOwnerDocument(nullptr);
}

TEST(RootContexts, anEventsContextWrapsOnceForEveryContainerAboveIt) {
    QueriesRootPtr root(new MRoot(nullptr));
    MTrackList* list = giveTrackList(root.get());
    auto* event = span(4.0, 2.0);
    MTrackEvent* track = newTrack(u"One", {event});
    track->setStart(0.0);
    ASSERT_TRUE(list->addEvent(track));

    // The chain: root, track, event.
    MEditContext* context = root->getEventContext(event, false);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->getObject(), event);
    ASSERT_NE(context->getParent(), nullptr);
    EXPECT_EQ(context->getParent()->getObject(), track);
    auto* top = dynamic_cast<MEditContext*>(context->getParent());
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->getParent(), nullptr);
    EXPECT_EQ(top->getParent()->getObject(), root.get());
    auto* outermost = dynamic_cast<MEditContext*>(top->getParent());
    ASSERT_NE(outermost, nullptr);
    EXPECT_EQ(outermost->getParent(), nullptr);
    EXPECT_DOUBLE_EQ(context->getParent()->getEventStart(event), 4.0);

    // An edit context that already shows the event is handed out again.
    MEditContext* again = root->getEventContext(event, true);
    EXPECT_EQ(again, context);
    again->release();

    // The node's context is its track's; with edit contexts, the one that shows the node.
    MEditContext* nodeContext = root->getNodeContext(track->getDataNode(), false);
    ASSERT_NE(nodeContext, nullptr);
    EXPECT_EQ(nodeContext->getObject(), track);
    MEditContext* shown = root->getNodeContext(track->getDataNode(), true);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getDataNode(), track->getDataNode());
    shown->release();
    nodeContext->release();
    context->release();

    // The root's own context through the interface.
    MContext* rootContext = root->getRootInterface()->getContext(nullptr);
    ASSERT_NE(rootContext, nullptr);
    EXPECT_EQ(rootContext->getObject(), root.get());
    rootContext->release();

    // A track outside every node is placed under the root; a plain event there has no context.
    MTrackEvent* loose = newTrack(u"Loose");
    MEditContext* looseContext = root->getEventContext(loose, false);
    ASSERT_NE(looseContext, nullptr);
    EXPECT_EQ(looseContext->getObject(), loose);
    looseContext->release();
    loose->release();
    StackedTestEvent* stray = span(1.0, 1.0);
    EXPECT_EQ(root->getEventContext(stray, false), nullptr);
    EXPECT_EQ(root->getEventContext(nullptr, false), nullptr);
    stray->release();
}

TEST(RootTrackNames, aNewTrackTakesTheFirstFreeNumberFromItsClassCount) {
    struct Case {
        const char* what;
        std::vector<std::u16string> others;
        // Tracks of another class do not count and do not block a name.
        std::vector<std::u16string> otherClass;
        std::u16string expected;
    };
    const Case cases[] = {
        {"one other track", {u"Audio"}, {}, u"Audio 03"},
        {"the candidate is taken", {u"Audio 03"}, {}, u"Audio 04"},
        {"two candidates are taken", {u"Audio 03", u"Audio 04"}, {}, u"Audio 05"},
        {"another class", {u"Audio"}, {u"Audio 03", u"Audio 04"}, u"Audio 03"},
        {"names compare with case", {u"audio 03"}, {}, u"Audio 03"},
        {"alone", {}, {}, u"Audio 02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QueriesRootPtr root(new MRoot(nullptr));
        MTrackList* list = giveTrackList(root.get());
        for (const std::u16string& name : c.others) ASSERT_TRUE(list->addEvent(newTrack(name.c_str())));
        for (const std::u16string& name : c.otherClass) {
            auto* node = new MListNode(name.c_str());
            ASSERT_TRUE(list->addEvent(new QueriesOtherTrack(node)));
            node->release();
        }
        MTrackEvent* inserted = newTrack(u"Audio");
        ASSERT_TRUE(list->addEvent(inserted));
        root->makeUniqueTrackName(inserted);
        EXPECT_EQ(std::u16string(inserted->getName()), c.expected);
    }
}

class FakeTrackClasses : public ITrackClassFactory {
public:
    FUnknown* createTrackClass(const char8* name) override {
        asked.push_back(name);
        return std::string(name) == "Audio" ? &made : nullptr;
    }
    FNPath made;
    std::vector<std::string> asked;
};

TEST(RootTrackClasses, theInstalledFactoryElseTheRegistry) {
    QueriesRootPtr root(new MRoot(nullptr));
    // Neither the registry nor a factory knows the name.
    EXPECT_EQ(root->getRootInterface()->createTrackClass("No Such Track Class"), nullptr);
    EXPECT_EQ(root->getRootInterface()->createTrackClass(nullptr), nullptr);
    FakeTrackClasses factory;
    MRoot::setTrackClassFactory(&factory);
    EXPECT_EQ(root->createTrackClass("Audio"), static_cast<FUnknown*>(static_cast<FObject*>(&factory.made)));
    EXPECT_EQ(root->createTrackClass("MIDI"), nullptr);
    MRoot::setTrackClassFactory(nullptr);
    EXPECT_EQ(factory.asked, (std::vector<std::string>{"Audio", "MIDI"}));
    // Nothing is stored by name, and without windows there is no project window.
    EXPECT_EQ(root->getNamedObject("Transpose"), nullptr);
    EXPECT_EQ(root->getRootInterface()->getProjectWindow(), nullptr);
}

TEST(RootTrackFilter, onlyTheGivenTracksNodesStayMarked) {
    QueriesRootPtr root(new MRoot(nullptr));
    MTrackList* list = giveTrackList(root.get());
    MTrackEvent* first = newTrack(u"First");
    MTrackEvent* second = newTrack(u"Second");
    ASSERT_TRUE(list->addEvent(first));
    ASSERT_TRUE(list->addEvent(second));
    auto marked = [](MTrackEvent* track) { return track->getDataNode()->hasNodeFlag(MRoot::kFilteredNode); };

    root->setTrackFilter(true, {first});
    EXPECT_TRUE(root->getStateFlags() & MRoot::kTrackFilterActive);
    EXPECT_TRUE(marked(first));
    EXPECT_FALSE(marked(second));
    // A new filter replaces the marks of the last one.
    root->setTrackFilter(true, {second});
    EXPECT_FALSE(marked(first));
    EXPECT_TRUE(marked(second));
    // Off clears every mark, also of tracks named again.
    root->setTrackFilter(false, {first, second});
    EXPECT_FALSE(root->getStateFlags() & MRoot::kTrackFilterActive);
    EXPECT_FALSE(marked(first));
    EXPECT_FALSE(marked(second));
    // The tempo and signature tracks lie outside the track list: their marks go as well.
    MTrackEvent* tempo = root->getTempoTrackEvent();
    MTrackEvent* signature = root->getSignatureTrackEvent();
    ASSERT_TRUE(tempo && tempo->getDataNode() && signature && signature->getDataNode());
    root->setTrackFilter(true, {tempo, signature, first});
    EXPECT_TRUE(marked(tempo) && marked(signature) && marked(first));
    root->setTrackFilter(false, {});
    EXPECT_FALSE(marked(tempo));
    EXPECT_FALSE(marked(signature));
    EXPECT_FALSE(marked(first));
}

} // namespace
