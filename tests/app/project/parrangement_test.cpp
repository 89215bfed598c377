// The project document: a new project's setup, root, name and default texts, its folder, its
// registration with the project manager and what it leaves behind when it goes, the binary and
// attribute forms by class version with the modified state a save leaves, the change test, the
// sample-rate provider, the default folder and the named messages.
#include "sequencer/app/project/parrangement.h"

#include "sequencer/app/project/pappversion.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/audio/device/pluxdriverswitch.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/versionedreader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null path and one whose full path can't be built both give "". Two such results compare equal,
// so a test that expects a real folder compares with the text of a known path.
std::string pathText(const FPath* path) {
    String full;
    if (!path || !path->getFullPath(full)) return "";
    return full.text8();
}

// A track that plays to one device object.
class OutputTrack : public MTrackEvent {
public:
    // The device is held as a bare pointer without a reference. It is only compared, so the track
    // may outlast it, but the test must keep the object alive while it sends messages about it.
    OutputTrack(MDataNode* node, CmObject* device) : MTrackEvent(node), device(device) {}
    // Answers the output question by identity: 1 for the very object given at construction, 0 for
    // another one even with equal content. Every other message goes on to the base class.
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(MTrackEvent::kHasOutput))
            return message->getObject("Device") == device ? 1 : 0;
        return MTrackEvent::handleMessage(message);
    }

private:
    CmObject* device;
};

// Gives each test an empty project manager, a fake system and clean default groups. A project
// registers with the manager while it is constructed, so the manager must be installed before the
// first project and outlast the last one.
class PArrangementTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        manager = new MProject;
        MProject::setInstance(manager);
        // The alert answer and the default groups are shared by the whole process. They are set
        // here and again in TearDown, so that neither an earlier test nor a later one sees what
        // this one left.
        UAlertController::setAnswer(1);
        FDefaultPool::instance()->removeDefaults(PArrangement::kDefaultsGroup);
        FDefaultPool::instance()->removeDefaults(PArrangeSetup::kDefaultsGroup);
    }
    void TearDown() override {
        // The documents go first, while the manager is still installed, because a document that
        // goes unregisters its root there.
        for (PArrangement* document : documents) document->release();
        documents.clear();
        // The shared instance is cleared before the reference is given up, so nothing can reach
        // the manager through it once it is gone.
        MProject::setInstance(nullptr);
        manager->release();
        UAlertController::setAnswer(1);
        FDefaultPool::instance()->removeDefaults(PArrangement::kDefaultsGroup);
        FDefaultPool::instance()->removeDefaults(PArrangeSetup::kDefaultsGroup);
    }

    // A new project, released by the fixture.
    PArrangement* newProject(FNPath* folder = nullptr) {
        // The list takes over the creation reference, so a test must not release a project it got
        // from here. Tests that watch a document go create it with new instead.
        auto* document = new PArrangement(folder);
        documents.push_back(document);
        return document;
    }

    // The binary save of a document, as the chunk form holds it.
    std::string saveBinary(PArrangement& document) {
        // Calls save directly, so the bytes hold the document's content without the class tag that
        // writeObject would put before it. They are read back with load on an existing object, not
        // with readObject. The result is a copy, since the stream ends with this function.
        FMemoryStream stream;
        CmBinaryArchive writer(&stream, true);
        // This must be an EXPECT: the ASSERT macros return without a value and can't be used in a
        // function that returns a string.
        EXPECT_TRUE(document.save(writer));
        return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    }

    TempFolder temp{"parrangement"};
    MProject* manager = nullptr;
    FakeArrangementSystem system;
    // Declared after the system it refers to. Members are destroyed in reverse order, so the scope
    // ends while the system still exists.
    FakeArrangementSystem::Scope scope{system};
    // Holds one reference for each entry, given up in TearDown.
    std::vector<PArrangement*> documents;
};

// The names depend on the projects alive at the moment of creation, so the order of the steps
// matters. Every project here stays alive until TearDown.
TEST_F(PArrangementTest, untitledNamesCountUpWhileAnotherProjectWithoutFileBearsThem) {
    PArrangement* first = newProject();
    PArrangement* second = newProject();
    EXPECT_EQ(text8(first->getTitle()), "Untitled1");
    EXPECT_EQ(text8(second->getTitle()), "Untitled2");

    // A saved project no longer blocks its name; an unsaved one still does.
    auto* file = new FNPath(temp.path("Untitled1.rlpr"));
    first->setPath(file);
    file->release();
    PArrangement* third = newProject();
    EXPECT_EQ(text8(third->getTitle()), "Untitled1");
    // Untitled1 is now borne by the third project and Untitled2 by the second, both without a
    // file, so the first free number is 3.
    PArrangement* fourth = newProject();
    EXPECT_EQ(text8(fourth->getTitle()), "Untitled3");
}

TEST_F(PArrangementTest, aNewProjectHasRootSetupAndRegistrationAndFollowsTheTransportsFormat) {
    // Must be set before the project is made, because the setup takes its time type from the
    // transport during construction.
    system.timeFormat = 1;
    PArrangement* document = newProject();
    ASSERT_NE(document->getRoot(), nullptr);
    ASSERT_NE(document->getSetup(), nullptr);
    EXPECT_TRUE(document->isValid());
    EXPECT_EQ(document->getSetup()->timeType, 1);
    // The length counts in seconds, so a new project is two hours long.
    EXPECT_EQ(document->getRoot()->getLength(), 7200.0);
    // The root knows its document through the interface, so the pointer is cast to that type
    // before the two are compared.
    EXPECT_EQ(document->getRoot()->getOwnerDocument(), static_cast<IProjectDocument*>(document));
    EXPECT_EQ(document->getRoot()->getSampleRate(), 44100.0);
    EXPECT_EQ(manager->countProjects(), 1);
    EXPECT_EQ(document->getReadVersion(), nullptr);
    EXPECT_EQ(document->getFlags(), 0);
    EXPECT_TRUE(document->canBeSaved());
}

// The one supported rate differs from the 44100 a new project otherwise gets, so the device
// refuses and its own rate is taken, with its pull factor. All three values must stand before the
// constructor runs.
TEST_F(PArrangementTest, aDeviceThatRefusesTheSetupsRateGivesItsOwnRate) {
    system.supportedRates = {48000.0};
    system.deviceRate = 48000.0;
    system.devicePull = 1.001;
    PArrangement* document = newProject();
    EXPECT_EQ(document->getSetup()->sampleRate, 48000.0f);
    EXPECT_EQ(document->getSetup()->pullFactor, 1.001);
}

TEST_F(PArrangementTest, aProjectFolderIsMadeAndBringsTheDefaultAuthorAndCompany) {
    // The group is filled before the project exists, since the texts are taken over once, in the
    // constructor, and only together with a folder.
    FDefaults* group = FDefaultPool::instance()->getDefaults(PArrangement::kDefaultsGroup, 0, true);
    group->setString(PArrangement::kDefaultAuthorKey, u"Ann");
    group->setString(PArrangement::kDefaultCompanyKey, u"Tolvane");

    FNPath folder = temp.path("Gig", FPath::kFolder);
    // The alert counter runs on through the whole process, so tests compare it with an earlier
    // reading and not with zero.
    const int32 alerts = UAlertController::countAlerts();
    PArrangement* document = newProject(&folder);
    EXPECT_TRUE(temp.exists("Gig"));
    EXPECT_EQ(UAlertController::countAlerts(), alerts);
    EXPECT_EQ(text8(document->getAuthor()), "Ann");
    EXPECT_EQ(text8(document->getCompany()), "Tolvane");
    EXPECT_EQ(pathText(document->getRoot()->getWorkingDirectory()), pathText(&folder));

    // Without a folder no default text is taken.
    PArrangement* bare = newProject();
    EXPECT_EQ(text8(bare->getAuthor()), "");
    EXPECT_EQ(text8(bare->getCompany()), "");
}

TEST_F(PArrangementTest, aFolderThatCannotBeMadeIsReportedAndTheProjectIsMadeAnyway) {
    // A plain file stands where the parent folder would have to be, so creating the folder below
    // it must fail on any system.
    temp.writeFile("plain", "a file, not a folder");
    FNPath folder = temp.path("plain/Gig", FPath::kFolder);
    const int32 alerts = UAlertController::countAlerts();
    PArrangement* document = newProject(&folder);
    EXPECT_EQ(UAlertController::countAlerts(), alerts + 1);
    EXPECT_EQ(text8(UAlertController::getLastText()), "Could not create project directory!");
    EXPECT_NE(document->getRoot(), nullptr);
    EXPECT_EQ(manager->countProjects(), 1);
}

TEST_F(PArrangementTest, aDocumentThatGoesUnregistersItsRootAndLeavesItsPathInIt) {
    // Made with new and not through the fixture, because the test itself releases the document. A
    // fixture entry would be released a second time in TearDown.
    auto* document = new PArrangement(nullptr);
    MRoot* root = document->getRoot();
    // The extra reference keeps the root alive past its document, so that its state can be looked
    // at afterwards.
    root->addRef();
    const FNPath file = temp.path("Gig.rlpr");
    auto* held = new FNPath(file);
    document->setPath(held);
    held->release();
    ASSERT_EQ(manager->countProjects(), 1);
    document->release();

    EXPECT_EQ(manager->countProjects(), 0);
    // The link to the document must be cleared, or a root that others still hold would point to a
    // destroyed object. The path is left in the root as the one trace of where the project was
    // stored.
    EXPECT_EQ(root->getOwnerDocument(), nullptr);
    EXPECT_EQ(pathText(root->getDocumentPath()), pathText(&file));
    root->release();
}

TEST_F(PArrangementTest, theBinaryFormRoundTripsThroughTheRegistryUnderBothNames) {
    PArrangement* document = newProject();
    document->setAuthor(ConstString("Ann"));
    document->setCompany(ConstString("Tolvane"));
    document->setDefaultTitle(ConstString("Live at the Hall"));
    document->getSetup()->sampleRate = 48000.0f;
    ASSERT_EQ(PArrangement::metaClass.getVersion(), 3);

    FMemoryStream stream;
    // The byte order belongs to the stream, so setting it once before writing serves the writer
    // and the reader alike.
    stream.setByteOrder(1);
    {
        CmBinaryArchive writer(&stream, true);
        // Unlike a direct save, writeObject also records the class, which lets readObject create
        // the document itself through the class registry.
        ASSERT_TRUE(writer.writeObject(document));
    }
    stream.rewind();
    CmObject* back = nullptr;
    {
        CmBinaryArchive reader(&stream, false);
        back = reader.readObject("PArrangement");
    }
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isTypeOf("PArrangement"));
    auto* loaded = static_cast<PArrangement*>(back);
    EXPECT_EQ(text8(loaded->getAuthor()), "Ann");
    EXPECT_EQ(text8(loaded->getCompany()), "Tolvane");
    EXPECT_EQ(text8(loaded->getDefaultTitle()), "Live at the Hall");
    ASSERT_NE(loaded->getSetup(), nullptr);
    EXPECT_EQ(loaded->getSetup()->sampleRate, 48000.0f);
    ASSERT_NE(loaded->getRoot(), nullptr);
    EXPECT_EQ(loaded->getRoot()->getOwnerDocument(), static_cast<IProjectDocument*>(loaded));
    EXPECT_EQ(loaded->getRoot()->getSampleRate(), 48000.0);
    EXPECT_FALSE(loaded->isModified());
    // The loaded document has a root of its own and registers it beside the original's, which
    // makes two. Releasing the loaded one must take away just its own entry.
    EXPECT_EQ(manager->countProjects(), 2);
    back->release();
    EXPECT_EQ(manager->countProjects(), 1);

    for (const char* name : {"PArrangement", "Project"}) {
        SCOPED_TRACE(name);
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        ASSERT_NE(made, nullptr);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->isTypeOf("PArrangement"));
        // The cast leads to the same object that createInstance made, so this one release gives
        // back the reference from the creation.
        object->release();
    }
}

// The four cases read the same bytes and differ only in the class version the reader reports. The
// version alone therefore decides which parts load takes from the stream: the texts from version 1
// on, the window layouts for version 2 alone.
TEST_F(PArrangementTest, olderClassVersionsLackTheTextsAndVersionTwoCarriesItsWindowLayouts) {
    PArrangement* document = newProject();
    document->setAuthor(ConstString("Ann"));
    // The current form ends with the texts, so what version 2 wrote after them can simply be
    // appended.
    std::string saved = saveBinary(*document);
    // What a program of version 2 wrote after the texts: the window manager's legacy layout
    // list (no class tag) with one layout, which the index selects.
    {
        FMemoryStream extra;
        CmBinaryArchive writer(&extra, true);
        auto* layout = new UWindowLayout;
        auto* state = new FAttributes;
        state->setInt("Windows", 3);
        layout->addState(new UWindowState(PArrangement::kWindowClass, state));
        ASSERT_TRUE(extra.writeInt32(0) && extra.writeInt32(1));
        ASSERT_TRUE(layout->save(writer));
        // The index counts from zero, so 0 selects the one layout written before it.
        ASSERT_TRUE(extra.writeInt32(0));
        layout->release();
        saved.append(static_cast<const char*>(extra.getData()), size_t(extra.getSize()));
    }
    // Layouts read from an old project are put into the root's attribute list under this id. That
    // is where the test looks for them.
    const int32 layoutId = eventAttributeId("WLay");
    struct Case {
        int32 classVersion;
        const char* author;
        bool layouts;
    } cases[] = {{0, "", false}, {1, "Ann", false}, {2, "Ann", true}, {3, "Ann", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classVersion);
        FMemoryStream stream;
        stream.writeRaw(saved.data(), int64(saved.size()));
        stream.rewind();
        // The default constructor makes a document without root or setup, so whatever is found
        // after load came from the stream.
        auto* loaded = new PArrangement;
        VersionedReader reader(&stream, c.classVersion);
        ASSERT_TRUE(loaded->load(reader));
        EXPECT_EQ(text8(loaded->getAuthor()), c.author);
        ASSERT_NE(loaded->getRoot(), nullptr);
        FIntIDAttribute* cell = findAttributeById(loaded->getRoot()->getAttributeList(), layoutId);
        // For version 3 the layout bytes are still there but must be left alone. For versions 0
        // and 1 load stops before it gets to them.
        EXPECT_EQ(cell != nullptr, c.layouts);
        if (cell && c.layouts) {
            auto* layout = dynamic_cast<UWindowLayout*>(cell->getObject());
            ASSERT_NE(layout, nullptr);
            ASSERT_EQ(layout->countStates(), 1);
            EXPECT_EQ(layout->getState(0)->getFactoryID(), PArrangement::kWindowClass);
            // Exactly the layouts were read: nothing is left.
            EXPECT_EQ(stream.tell(), int64(saved.size()));
        }
        loaded->release();
    }
}

TEST_F(PArrangementTest, aBinaryLoadWithoutRootOrSetupFails) {
    struct Case {
        const char* name;
        int64 cut;
    } cases[] = {{"empty", 0}, {"half the root", -1}};
    PArrangement* document = newProject();
    const std::string saved = saveBinary(*document);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMemoryStream stream;
        // A negative cut stands for a quarter of the saved bytes, because the size is not known
        // when the table is written. With 4000 bytes saved, 1000 are given to the reader. A cut of
        // 0 leaves the stream empty.
        const int64 bytes = c.cut < 0 ? int64(saved.size()) / 4 : c.cut;
        stream.writeRaw(saved.data(), bytes);
        stream.rewind();
        auto* loaded = new PArrangement;
        VersionedReader reader(&stream, PArrangement::kClassVersion);
        EXPECT_FALSE(loaded->load(reader));
        EXPECT_FALSE(loaded->isValid());
        loaded->release();
    }
    // The one project left is the saved one. A load that failed, and the release after it, must
    // leave no registration behind.
    EXPECT_EQ(manager->countProjects(), 1);
}

TEST_F(PArrangementTest, theAttributeFormNamesRootAndSetupAndLeavesOutEmptyTexts) {
    PArrangement* document = newProject();
    // Company is the one text that is set, so it alone may appear among the attributes. Author and
    // default title are empty and must be missing, not stored as empty strings.
    document->setCompany(ConstString("Tolvane"));
    document->getSetup()->barOffset = 4;
    FAttributes attributes;
    ASSERT_TRUE(document->storeAttributes(attributes));
    EXPECT_TRUE(attributes.contains("Data Root"));
    EXPECT_TRUE(attributes.contains("Setup"));
    EXPECT_FALSE(attributes.contains("Author"));
    EXPECT_TRUE(attributes.contains("Company"));
    EXPECT_FALSE(attributes.contains("Def-Title"));

    auto* back = new PArrangement;
    ASSERT_TRUE(back->restoreAttributes(attributes));
    // In memory the attributes hold the root object itself, so both documents end up with the same
    // root. The setup is restored into a new object, so a later change to one document's setup
    // does not reach the other.
    EXPECT_EQ(back->getRoot(), document->getRoot());
    EXPECT_EQ(text8(back->getCompany()), "Tolvane");
    ASSERT_NE(back->getSetup(), nullptr);
    EXPECT_NE(back->getSetup(), document->getSetup());
    EXPECT_EQ(back->getSetup()->barOffset, 4);
    back->release();

    FAttributes withoutRoot;
    auto* empty = new PArrangement;
    // The missing root decides the answer: without it the restore reports failure.
    EXPECT_FALSE(empty->restoreAttributes(withoutRoot));
    empty->release();
}

// Runs each kind of save through both forms, eight runs in all, since the binary and the attribute
// form must leave the same state. A normal save clears the modified flag, an automatic one turns
// it into the auto-save mark, and a template save leaves it as it was.
TEST_F(PArrangementTest, whatASaveLeavesOfTheModifiedStateDependsOnTheKindOfSave) {
    struct Case {
        const char* name;
        PArrangement::SaveKind kind;
        bool modifiedBefore;
        bool modifiedAfter;
        bool autoSaveMarkAfter;
    } cases[] = {
        {"normal", PArrangement::kNormalSave, true, false, false},
        {"automatic with changes", PArrangement::kAutomaticSave, true, false, true},
        {"automatic without changes", PArrangement::kAutomaticSave, false, false, false},
        {"template", PArrangement::kTemplateSave, true, true, false},
    };
    for (bool binary : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " attributes"));
            PArrangement* document = newProject();
            // Starts from a known state, so that the flag before the save comes from the table
            // alone.
            document->clearModified();
            if (c.modifiedBefore) document->setModified(true);
            {
                // The kind of save is shared by all documents and holds while this object lives.
                // The block ends it before the checks, which is why the kind reads normal again
                // below.
                PArrangement::SaveScope save(c.kind);
                if (binary) {
                    saveBinary(*document);
                } else {
                    FAttributes attributes;
                    ASSERT_TRUE(document->storeAttributes(attributes));
                }
            }
            EXPECT_EQ(PArrangement::getSaveKind(), PArrangement::kNormalSave);
            EXPECT_EQ(document->isModified(), c.modifiedAfter);
            EXPECT_EQ(document->hasFlag(PArrangement::kChangesAfterAutoSave), c.autoSaveMarkAfter);
            // Changes left by an automatic save still ask to be saved by hand.
            EXPECT_EQ(document->hasChanges(false), c.modifiedAfter || c.autoSaveMarkAfter);
            // With true the auto-save mark is left out. After an automatic save with changes the
            // flag is clear and the mark is set, so the test with false says yes and the one with
            // true says no.
            EXPECT_EQ(document->hasChanges(true), c.modifiedAfter);
        }
    }
}

TEST_F(PArrangementTest, changesAreTheFlagTheAutoSaveMarkAndTheRootsOwn) {
    PArrangement* document = newProject();
    document->clearModified();
    EXPECT_FALSE(document->hasChanges(false));
    document->setChanged();
    EXPECT_TRUE(document->hasChanges(true));
    document->clearModified();
    // Only the root is marked here, not the document. The change test has to ask the root as well,
    // and clearModified has to clear both, or the project would go on reporting changes after it.
    document->getRoot()->setModified();
    EXPECT_TRUE(document->hasChanges(true));
    document->clearModified();
    EXPECT_FALSE(document->getRoot()->isModified());
    // Studio and window changes count only for the active project.
    system.studioChanged = true;
    EXPECT_FALSE(document->hasChanges(false));
}

TEST_F(PArrangementTest, theRootsLengthReachesTheSetupAndMarksTheDocument) {
    PArrangement* document = newProject();
    document->clearModified();
    document->getRoot()->setLength(300.0);
    // The message carries the kind of change but not the new length, so the document has to fetch
    // the 300 seconds from the root. That is why the root's length is set first.
    document->rootChanged(document->getRoot()->getRootInterface(), IProjectDocument::kLengthChanged);
    EXPECT_EQ(document->getSetup()->length.convertTo(gSecondsDomain), 300.0);
    EXPECT_TRUE(document->isModified());
}

TEST_F(PArrangementTest, aClipRescaledToAnotherRateMarksTheDocument) {
    PArrangement* document = newProject();
    for (double factor : {1.0, 2.0}) {
        // Cleared in each turn, so that a mark can only come from the factor under test. A factor
        // of 1 changes nothing and must leave the document unmarked.
        document->clearModified();
        document->clipRateChanged(factor);
        EXPECT_EQ(document->isModified(), factor != 1.0) << factor;
    }
}

TEST_F(PArrangementTest, theProviderAnswersTheSetupsRatesAndSize) {
    PArrangement* document = newProject();
    PArrangeSetup* setup = document->getSetup();
    setup->sampleRate = 48000.0f;
    setup->filmPullFactor = PArrangeSetup::kFilmPullDown;
    setup->sampleSize = 32;
    // The film pull-down slows the first rate to 48000 * 1000 / 1001, about 47952.05, while the
    // second rate stays at the plain 48000. The comparison allows for rounding, since the quotient
    // has no exact floating-point form.
    EXPECT_DOUBLE_EQ(document->getSampleRate(), 48000.0 * 1000.0 / 1001.0);
    EXPECT_EQ(document->getSecondSampleRate(), 48000.0);
    EXPECT_EQ(document->getSampleSize(), 32);
    setup->volumeMax = 1;
    EXPECT_EQ(document->getMaxVolumeFactor(), 4.0);

    // A document without a setup must still answer, so these are the fallback values: 44100 for
    // both rates, 16 bits and a volume factor of 2. It lives on the stack and must not be
    // released.
    PArrangement bare;
    EXPECT_EQ(bare.getSampleRate(), 44100.0);
    EXPECT_EQ(bare.getSecondSampleRate(), 44100.0);
    EXPECT_EQ(bare.getSampleSize(), 16);
    EXPECT_EQ(bare.getMaxVolumeFactor(), 2.0);
    EXPECT_FALSE(bare.isValid());
}

TEST_F(PArrangementTest, theDefaultFolderIsTheWorkingDirectoryWithTheNameUnlessUntitled) {
    FNPath folder = temp.path("Gig", FPath::kFolder);
    PArrangement* document = newProject(&folder);
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"Untitled1", pathText(&folder)},
        {"", pathText(&folder)},
        {"Festival", pathText(&folder) + "\\Festival"},
    };
    // An untitled or empty name gives the working directory itself, and a real name is added to it
    // as a further folder. The expected text joins the two with a backslash, the separator in the
    // full path text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document->setTitle(ConstString(c.name));
        FNPath out;
        ASSERT_TRUE(document->getDefaultPath(out));
        EXPECT_EQ(pathText(&out), c.expected);
    }
    FNPath out;
    // Without a working directory there is nothing to build on, so the call reports failure.
    EXPECT_FALSE(newProject()->getDefaultPath(out));
}

TEST_F(PArrangementTest, theCreatorTextIsTheReadVersionsApplication) {
    PArrangement* document = newProject();
    String creator;
    EXPECT_FALSE(document->getCreatorText(creator));
    auto* version = new PAppVersion(u"Marrick Live", u"2.0.0", 400, u"");
    document->setReadVersion(version);
    // The document must hold its own reference to the version, because the test gives up its own
    // before asking for the text.
    version->release();
    ASSERT_TRUE(document->getCreatorText(creator));
    EXPECT_EQ(text8(creator), "Marrick Live");
    // Setting null drops the version, and the text is refused again as it was at the start.
    document->setReadVersion(nullptr);
    EXPECT_FALSE(document->getCreatorText(creator));
}

TEST_F(PArrangementTest, aCloneSharesRootAndSetupAndCopiesTextsAndFlags) {
    PArrangement* document = newProject();
    document->setAuthor(ConstString("Ann"));
    document->setFlags(PArrangement::kAutoSaveFailed);
    document->setLastSaveTime(1234);
    CmObject* clone = document->clone();
    ASSERT_TRUE(clone->isTypeOf("PArrangement"));
    auto* copy = static_cast<PArrangement*>(clone);
    // The clone points to the same root and setup, unlike a document restored from attributes,
    // which gets a setup of its own. A change made through the copy's setup therefore shows in the
    // original.
    EXPECT_EQ(copy->getRoot(), document->getRoot());
    EXPECT_EQ(copy->getSetup(), document->getSetup());
    EXPECT_EQ(text8(copy->getAuthor()), "Ann");
    EXPECT_EQ(copy->getFlags(), PArrangement::kAutoSaveFailed);
    EXPECT_EQ(copy->getLastSaveTime(), 1234u);
    // Released before the checks on purpose: if the copy's end unregistered the shared root, the
    // count below would be 0 and the root would have lost its document.
    clone->release();
    // The copy does not own the root: the original's registration stays.
    EXPECT_EQ(manager->countProjects(), 1);
    EXPECT_EQ(document->getRoot()->getOwnerDocument(), static_cast<IProjectDocument*>(document));
}

// The answers are 1 for handled, 0 for not handled and -1 for a request that was understood but
// can't be met. A caller must tell the last two apart, so a plain test for non-zero is not enough.
TEST_F(PArrangementTest, namedMessagesAnswerHandledNotHandledOrRefused) {
    FNPath folder = temp.path("Gig", FPath::kFolder);
    PArrangement* withFolder = newProject(&folder);
    PArrangement* withoutFolder = newProject();
    struct Case {
        const char* name;
        PArrangement* document;
        const char* message;
        bool withDevice;
        int32 answer;
    } cases[] = {
        {"freeze without folder", withoutFolder, "GetFreezeParams", false, -1},
        {"freeze of the project", withFolder, "GetFreezeParams", false, 1},
        {"freeze of a device nothing plays to", withFolder, "GetFreezeParams", true, -1},
        {"automation", withFolder, "CreateAutomation", true, -1},
        {"video speed", withFolder, "SetVideoSpeed", false, 0},
        {"unknown", withFolder, "Something Else", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* message = new FMessage(c.message);
        if (c.withDevice) {
            auto* device = new FAttributes;
            // The first letter picks the key: the freeze request looks for "Device", the
            // automation request for "DeviceNode". The message takes over the creation reference,
            // so the device is not released here.
            message->setObject(c.message[0] == 'G' ? "Device" : "DeviceNode", device,
                               EventAttributes::kOwnedObject);
        }
        EXPECT_EQ(c.document->handleMessage(message), c.answer);
        if (c.answer == 1) {
            // Without a device the request covers the project. It has no events yet, so the end is
            // 0, while the upper limit is the project's length.
            EXPECT_EQ(message->getFloat("MaxEnd"), 7200.0);
            EXPECT_EQ(message->getFloat("End"), 0.0);
            EXPECT_NE(message->getObject("Path"), nullptr);
        }
        message->release();
    }
}

TEST_F(PArrangementTest, aSampleRateChangeOfTheDeviceReachesTheSetup) {
    PArrangement* document = newProject();
    system.deviceRate = 96000.0;
    system.devicePull = 1.001;
    auto* message = new FMessage(kDocumentSampleRateChangedMessage);
    EXPECT_EQ(document->handleMessage(message), 1);
    EXPECT_EQ(document->getSetup()->sampleRate, 96000.0f);
    EXPECT_EQ(document->getSetup()->pullFactor, 1.001);

    // Without a device the message still counts as handled, but the rate it would give is ignored.
    // The setup keeps 96000 and does not fall to 44100.
    system.hasDevice = false;
    system.deviceRate = 44100.0;
    EXPECT_EQ(document->handleMessage(message), 1);
    EXPECT_EQ(document->getSetup()->sampleRate, 96000.0f);
    message->release();
}

TEST_F(PArrangementTest, theDefaultsProcedureDeclaresEmptyAuthorAndCompany) {
    EXPECT_TRUE(PArrangement::declareDefaults());
    FDefaults* group = FDefaultPool::instance()->getDefaults(PArrangement::kDefaultsGroup, 0, false);
    // SetUp removed the group, so finding it shows that the call above made it.
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->contains(PArrangement::kDefaultAuthorKey));
    EXPECT_TRUE(group->contains(PArrangement::kDefaultCompanyKey));
    // A value the user set is kept.
    group->setString(PArrangement::kDefaultAuthorKey, u"Ann");
    // The procedure may run more than once, so a second call must add what is missing without
    // writing over what is there.
    PArrangement::declareDefaults();
    EXPECT_EQ(String(group->getString(PArrangement::kDefaultAuthorKey)).text8(), std::string("Ann"));
}

// Kinds 4 and 5 share one tag and one name, so a tag can't be turned back into a single kind.
TEST_F(PArrangementTest, automationFolderKindsHaveTheirTagsAndNames) {
    struct Case {
        int32 kind;
        const char* tag;
        const char* name;
    } cases[] = {
        {1, "GrAF", "Group Tracks"},          {2, "EfAF", "Effect Automation"},
        {3, "MsAF", "Input/Output Channels"}, {4, "InAF", "PLUX Instruments"},
        {5, "InAF", "PLUX Instruments"},      {6, "RwAF", "ReWire Channels"},
        {7, "FxAF", "FX Channels"},           {8, "MDAF", "MIDI Device Automation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        char tag[5] = {c.tag[0], c.tag[1], c.tag[2], c.tag[3], 0};
        // The first letter goes into the lowest byte. "GrAF" is 47, 72, 41, 46 in hexadecimal and
        // becomes 0x46417247. The letters pass through uint8 so that a signed char can't spread
        // its sign bit into the higher bytes.
        EXPECT_EQ(PArrangement::getAutomationFolderTag(c.kind),
                  int32(uint32(uint8(tag[0])) | uint32(uint8(tag[1])) << 8 | uint32(uint8(tag[2])) << 16 |
                        uint32(uint8(tag[3])) << 24));
        EXPECT_STREQ(PArrangement::getAutomationFolderName(c.kind), c.name);
    }
    // Kinds outside 1 to 8 give 0 as the tag and null as the name, so callers have to check before
    // they use either.
    EXPECT_EQ(PArrangement::getAutomationFolderTag(0), 0);
    EXPECT_EQ(PArrangement::getAutomationFolderName(9), nullptr);
    // Looking for a folder must not create it: a new project has none and the search returns null.
    EXPECT_EQ(newProject()->findAutomationFolder(1), nullptr);
    EXPECT_FALSE(PArrangement::isAutomationFolder(nullptr));
}

// The range must run from the earliest start to the latest end over all the tracks that play to
// the device. The first track holds its later event first, so taking the first event's start would
// give 5 and not 2.
TEST_F(PArrangementTest, freezingADeviceCoversTheEventsOfTheTracksPlayingToIt) {
    FNPath folder = temp.path("Gig", FPath::kFolder);
    PArrangement* document = newProject(&folder);
    auto* device = new FAttributes;
    auto* other = new FAttributes;
    MDataNode* list = document->getRoot()->getDataNode();
    ASSERT_NE(list, nullptr);
    auto* clip = new PAudioClip;
    struct Track {
        CmObject* device;
        std::vector<std::pair<double, double>> events;
    } tracks[] = {
        {device, {{5.0, 2.0}, {2.0, 1.0}}},
        {other, {{0.0, 10.0}}},
        {device, {{4.0, 4.5}}},
    };
    for (const Track& t : tracks) {
        auto* node = new MListNode(u"Track");
        auto* track = new OutputTrack(node, t.device);
        // The track keeps the node alive from here on, which is why the node can still be used
        // below to add events.
        node->release();
        for (const auto& [start, length] : t.events) {
            auto* event = new MAudioEvent(clip);
            event->setStart(start);
            event->setLength(length);
            // The node takes over the event's creation reference, so nothing is released here. The
            // clip is shared by all the events, and the test gives up its own hold on it at the
            // end.
            ASSERT_TRUE(node->addEvent(event));
        }
        ASSERT_TRUE(list->addEvent(track));
    }
    auto* message = new FMessage("GetFreezeParams");
    // The message takes over one reference. This extra one leaves the test with its own, which it
    // releases at the end.
    device->addRef();
    message->setObject("Device", device, EventAttributes::kOwnedObject);
    ASSERT_EQ(document->handleMessage(message), 1);
    // The device's events cover 5 to 7, 2 to 3 and 4 to 8.5, so the range is 2 to 8.5. The other
    // track's event covers 0 to 10 and would give different values at both ends if it were
    // counted.
    EXPECT_EQ(message->getFloat("Start"), 2.0);
    EXPECT_EQ(message->getFloat("End"), 8.5);
    EXPECT_EQ(message->getFloat("MaxEnd"), 7200.0);
    message->release();

    auto* nobody = new FMessage("GetFreezeParams");
    auto* silent = new FAttributes;
    nobody->setObject("Device", silent, EventAttributes::kOwnedObject);
    // No track answers that it plays to this object, so there is no range to freeze and the
    // request is refused.
    EXPECT_EQ(document->handleMessage(nobody), -1);
    nobody->release();
    device->release();
    other->release();
    clip->release();
}

TEST_F(PArrangementTest, theAttributeFormSurvivesXmlWithItsSetupAndTexts) {
    FNPath folder = temp.path("Gig", FPath::kFolder);
    PArrangement* document = newProject(&folder);
    document->setAuthor(ConstString("Ann"));
    document->setDefaultTitle(ConstString("Live"));
    document->getSetup()->sampleRate = 96000.0f;
    document->getSetup()->displayOffset = TTime(gSecondsDomain, 3.0);
    document->getSetup()->barOffset = 2;
    FMemoryStream stream;
    {
        FXmlRootArchive writer(&stream, 1);
        ASSERT_TRUE(writer.addRoot("Project", document));
        ASSERT_TRUE(writer.write("Document"));
    }
    const std::string xml(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    // The setup must be written under its class name, so that reading can create the right object
    // for it.
    EXPECT_NE(xml.find("PArrangeSetup"), std::string::npos);
    stream.rewind();
    auto* back = new PArrangement;
    {
        FXmlRootArchive reader(&stream, 0);
        ASSERT_TRUE(reader.read("Document"));
        // Unlike the binary registry path, this fills a document the test made itself, so the test
        // also has to release it.
        ASSERT_TRUE(reader.restoreRoot("Project", back));
    }
    ASSERT_TRUE(back->isValid());
    EXPECT_EQ(text8(back->getAuthor()), "Ann");
    EXPECT_EQ(text8(back->getDefaultTitle()), "Live");
    EXPECT_EQ(back->getSetup()->sampleRate, 96000.0f);
    EXPECT_EQ(back->getSetup()->displayOffset.convertTo(gSecondsDomain), 3.0);
    EXPECT_EQ(back->getSetup()->barOffset, 2);
    EXPECT_EQ(pathText(back->getRoot()->getWorkingDirectory()), pathText(&folder));
    // Through XML the root becomes a new object that registers on its own, so there are two
    // projects until the restored document goes.
    EXPECT_EQ(manager->countProjects(), 2);
    back->release();
    EXPECT_EQ(manager->countProjects(), 1);
}

TEST_F(PArrangementTest, theMetadataDescribesTheProject) {
    PArrangement* document = newProject();
    document->setAuthor(ConstString("Ann"));
    document->setDefaultTitle(ConstString("Live"));
    document->getSetup()->sampleRate = 48000.0f;
    document->getSetup()->sampleSize = 32;
    // With false the set is handed out as it stands, here still empty. With true the same object
    // is filled, so the pointer taken here stays good for the checks below.
    CmObject* untouched = document->getMetadata(false);
    ASSERT_NE(untouched, nullptr);
    ASSERT_TRUE(untouched->isTypeOf("TolMedia::PAttributes"));
    auto* set = static_cast<TolMedia::PAttributes*>(untouched);
    EXPECT_EQ(set->countAttributes(), 0);

    TSignatureTrack* signatures = document->getRoot()->getSignatureTrack();
    ASSERT_NE(signatures, nullptr);
    // Set before the metadata is filled, since the values are gathered at the time of the call.
    signatures->setSignatureAt(0, 3, 4);
    ASSERT_EQ(document->getMetadata(true), untouched);
    // The text may be stored in wide or in 8-bit form, and both are accepted. A missing or
    // differently typed attribute gives "?", which no expected value matches.
    auto textOf = [set](const char8* id) {
        FTaggedValue value;
        set->getAttribute(id, value);
        if (value.getKind() == FTaggedValue::kString16)
            return std::string(String(value.value.string16).text8());
        if (value.getKind() == FTaggedValue::kString8) return std::string(value.value.string8);
        return std::string("?");
    };
    // Integers are widened to double so that rate, sample size and tempo can share one comparison.
    // The result -1 stands for a missing value or one of another kind.
    auto numberOf = [set](const char8* id) {
        FTaggedValue value;
        set->getAttribute(id, value);
        if (value.getKind() == FTaggedValue::kFloat) return value.value.floatValue;
        if (value.getKind() == FTaggedValue::kInteger) return double(value.value.intValue);
        return -1.0;
    };
    EXPECT_EQ(textOf(AudioFileAttributes::kMediaType), "Prj");
    EXPECT_EQ(textOf(AudioFileAttributes::kMediaAuthor), "Ann");
    EXPECT_EQ(textOf(AudioFileAttributes::kMediaProjectName), "Live");
    EXPECT_EQ(numberOf(AudioFileAttributes::kAudioSampleRate), 48000.0);
    EXPECT_EQ(numberOf(AudioFileAttributes::kAudioSampleSize), 32.0);
    // No tempo was set, so this is the one a new project starts with.
    EXPECT_EQ(numberOf(WaveFileHandler::kMusicalTempo), 120.0);
    // The signature in force at the setup's start.
    FTaggedValue signature;
    set->getAttribute(WaveFileHandler::kMusicalSignature, signature);
    ASSERT_EQ(signature.getKind(), FTaggedValue::kObject);
    CmObject* object = castToCmObject(signature.value.object);
    ASSERT_TRUE(object && object->isTypeOf("CmRational"));
    EXPECT_EQ(static_cast<CmRational*>(object)->getNumerator(), 3);
    EXPECT_EQ(static_cast<CmRational*>(object)->getDenominator(), 4);
}

TEST_F(PArrangementTest, activationHandsTheRootAndLayoutsToTheWindowsAndDeactivationTakesThemBack) {
    PArrangement* document = newProject();
    auto* layouts = new FAttributes;
    // The document takes over the creation reference of the layouts, so the test does not release
    // them.
    document->setProjectLayouts(layouts);
    ASSERT_TRUE(document->activate());
    EXPECT_EQ(system.windowProject, document->getRoot());
    EXPECT_EQ(system.givenLayouts, layouts);

    // This must come before the windows are marked as changed: clearing the document also resets
    // the window state, and the change to be found by the deactivation would be lost.
    document->clearModified();
    system.windowsChanged = true;
    ASSERT_TRUE(document->deactivate());
    // Window changes made while active are the project's changes.
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(system.windowProject, nullptr);
    // The window manager keeps no per-project layouts: none remain.
    EXPECT_EQ(document->getProjectLayouts(), nullptr);

    // Handing over the held object again takes over that reference too.
    auto* again = new FAttributes;
    document->setProjectLayouts(again);
    again->addRef();
    again->addRef();
    document->setProjectLayouts(again);
    // The object starts with one reference, which the document holds, and the two added make
    // three. The second call takes over one of these and gives up the one held before. That leaves
    // two: the document's and the test's.
    EXPECT_EQ(again->getRefCount(), 2);
    again->release();

    // Clearing the modified state brings the studio and the windows up to date.
    system.studioChanged = true;
    document->clearModified();
    EXPECT_FALSE(system.studioChanged);
    EXPECT_FALSE(system.windowsChanged);
    EXPECT_FALSE(document->isModified());
}

// The window kinds the hook was asked for.
std::vector<std::string> openedWindows;

// The hook is a plain function pointer and can carry no state, so it records its calls in a
// variable outside it. It returns null because no real window is needed.
UWindow* openWindowOf(PArrangement*, const char8* windowClass) {
    openedWindows.push_back(windowClass);
    return nullptr;
}

TEST_F(PArrangementTest, theWindowOpensThroughTheInstalledHookUnlessAFlagIsGiven) {
    PArrangement* document = newProject();
    openedWindows.clear();
    // Without a hook there is nothing to open the window with, and the call returns null.
    EXPECT_EQ(document->openWindow(0), nullptr);
    PArrangement::setOpenWindowHook(&openWindowOf);
    document->openWindow(0);
    // A flag other than 0 must keep the hook from being asked, so this call may add no entry.
    document->openWindow(1);
    // The hook is shared by all documents, so it is taken out again before the check. Otherwise
    // later tests would go on opening windows through it.
    PArrangement::setOpenWindowHook(nullptr);
    EXPECT_EQ(openedWindows, std::vector<std::string>{PArrangement::kWindowClass});
}

} // namespace
