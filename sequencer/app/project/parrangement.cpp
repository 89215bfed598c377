#include "sequencer/app/project/parrangement.h"

#include "sequencer/app/project/pappversion.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/audio/device/pluxdriverswitch.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/ualertcontroller.h"

#include <algorithm>
#include <cstdio>
#include <vector>

CMOBJECT_REGISTER(PArrangement, GDocument, PArrangement::kClassVersion)
static MetaClass arrangementSecondName(&PArrangement::metaClass, PArrangement::kSecondName);
static OneTimeProcedure arrangementDefaults(true, &PArrangement::declareDefaults, "PArrangement", 50);

namespace {

// The id under which a destroyed document leaves its path in the root's attributes.
constexpr int32 kPathAttribute = eventAttributeId("PATH");
// The id under which a loaded document leaves its stored window layouts for the reader.
constexpr int32 kLayoutsAttribute = eventAttributeId("WLay");
constexpr int32 kFolderKindAttribute = eventAttributeId("DevF");

PArrangement::OpenWindowHook openWindowHook = nullptr;
bool arrangementLiveMode = false;
PArrangement::SaveKind currentSaveKind = PArrangement::kNormalSave;

struct AutomationFolderKind {
    int32 kind;
    const char8* tag;
    const char8* name;
};

constexpr AutomationFolderKind kAutomationFolders[] = {
    {1, "GrAF", "Group Tracks"},          {2, "EfAF", "Effect Automation"},
    {3, "MsAF", "Input/Output Channels"}, {4, "InAF", "PLUX Instruments"},
    {5, "InAF", "PLUX Instruments"},      {6, "RwAF", "ReWire Channels"},
    {7, "FxAF", "FX Channels"},           {8, "MDAF", "MIDI Device Automation"},
};

// An integer attribute of an event by id.
bool intAttribute(const MEvent* event, int32 id, int64& out) {
    FIntIDAttribute* cell = findAttributeById(event->getAttributeList(), id);
    if (!cell || !cell->isInteger()) return false;
    out = cell->getInt();
    return true;
}

const AutomationFolderKind* findFolderKind(int32 kind) {
    for (const AutomationFolderKind& entry : kAutomationFolders)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

int32 tagOf(const char8* tag) {
    return int32(uint32(uint8(tag[0])) | (uint32(uint8(tag[1])) << 8) | (uint32(uint8(tag[2])) << 16) |
                 (uint32(uint8(tag[3])) << 24));
}

} // namespace

void PArrangement::collectTrackContents(MTrackEvent* track, std::vector<MEvent*>& out) {
    MDataNode* node = track->getDataNode();
    MAccessor* reader = node ? node->newAccessor(MAccessor::kRead) : nullptr;
    if (!reader) return;
    reader->first();
    while (MEvent* event = reader->next())
        if (!event->isTrack()) out.push_back(event);
    reader->release();
}

void PArrangement::collectRootTracks(MRoot* project, bool foldersOnly, std::vector<MTrackEvent*>& out) {
    MDataNode* node = project ? project->getDataNode() : nullptr;
    if (!node) return;
    CmArray found(0, 64);
    found.ownership = CmContainer::kNotOwning;
    MTrackCollector collector(found, 0, foldersOnly ? &MTrackCollector::folderFilter() : nullptr);
    collectTracks(collector, node);
    for (int32 i = 0; i < found.count(); ++i) {
        CmObject* entry = found.at(i);
        if (entry && entry->isTypeOf("MTrackEvent")) out.push_back(static_cast<MTrackEvent*>(entry));
    }
}

// --- construction ---

PArrangement::PArrangement() = default;

PArrangement::PArrangement(FNPath* projectFolder) {
    IArrangementSystem& system = getSystem();
    setup = new PArrangeSetup(projectFolder != nullptr);
    setup->timeType = system.getTransportTimeFormat();
    if (system.hasAudioDevice() && !system.isSampleRateSupported(setup->sampleRate)) {
        setup->sampleRate = static_cast<float>(system.getDeviceSampleRate());
        setup->pullFactor = system.getDevicePullFactor();
    }
    if (projectFolder) {
        FNFileSystem* files = FNFileSystem::instance();
        bool present = files && files->exists(projectFolder);
        if (!present && files) present = files->createFolder(projectFolder);
        if (!present)
            UAlertController::alert(
                FTranslator::instance()->translate(u"Could not create project directory!"),
                UAlertController::kWarning, FTranslatedString::get(FStandardTexts::kOk));
    }
    root = new MRoot(static_cast<IProjectDocument*>(this));
    root->setSampleRateProvider(this);
    // The track list the new project's tracks go into; without one the project could be saved
    // but not read back.
    if (!root->getDataNode()) {
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
    }
    root->setStart(0.0);
    root->setLength(setup->length.convertTo(gSecondsDomain));
    if (projectFolder) {
        // A copy of its own: the caller's path may change or live on the stack.
        auto* folder = new FNPath(*projectFolder);
        root->setWorkingDirectory(folder);
        folder->release();
    }
    assignUntitledName();
    if (projectFolder) {
        if (FDefaultPool* pool = FDefaultPool::instance()) {
            if (FDefaults* group = pool->getDefaults(kDefaultsGroup, 0, true)) {
                if (const char16* text = group->getString(kDefaultAuthorKey)) author = text;
                if (const char16* text = group->getString(kDefaultCompanyKey)) company = text;
            }
        }
    }
    if (MProject* projects = MProject::instance()) projects->addProject(root);
}

PArrangement::PArrangement(const PArrangement& other)
    : GDocument(other), ISampleRateProvider(), IProjectDocument(), author(other.author),
      company(other.company), defaultTitle(other.defaultTitle), lastSaveTime(other.lastSaveTime),
      readVersion(other.readVersion), root(other.root), setup(other.setup),
      projectLayouts(other.projectLayouts), metadata(other.metadata), flags(other.flags) {
    if (readVersion) readVersion->addRef();
    if (root) root->addRef();
    if (setup) setup->addRef();
    if (projectLayouts) projectLayouts->addRef();
    if (metadata) metadata->addRef();
}

PArrangement::~PArrangement() {
    if (root && root->getOwnerDocument() == static_cast<IProjectDocument*>(this)) {
        if (MProject* projects = MProject::instance()) {
            projects->removeProject(root);
            projects->forgetRoot(root);
        }
        if (FNPath* path = getPath()) {
            root->setAttributeObjectByKind(kPathAttribute, new FNPath(*path), EventAttributes::kOwnedObject);
        }
        root->setOwnerDocument(nullptr);
        root->setSampleRateProvider(nullptr);
    }
    if (root) root->release();
    if (setup) setup->release();
    if (projectLayouts) projectLayouts->release();
    if (metadata) metadata->release();
    if (readVersion) readVersion->release();
}

tresult PArrangement::queryInterface(const TUID& iid, void** obj) {
    return GDocument::queryInterface(iid, obj);
}

void PArrangement::attachRoot() {
    root->setOwnerDocument(static_cast<IProjectDocument*>(this));
    root->setSampleRateProvider(this);
    if (MProject* projects = MProject::instance()) projects->addProject(root);
}

void PArrangement::detachRoot() {
    if (!root) return;
    if (root->getOwnerDocument() == static_cast<IProjectDocument*>(this)) {
        if (MProject* projects = MProject::instance()) {
            projects->removeProject(root);
            projects->forgetRoot(root);
        }
        root->setOwnerDocument(nullptr);
        root->setSampleRateProvider(nullptr);
    }
    root->release();
    root = nullptr;
}

// --- records ---

void PArrangement::setReadVersion(PAppVersion* version) {
    if (version == readVersion) return;
    if (version) version->addRef();
    if (readVersion) readVersion->release();
    readVersion = version;
}

void PArrangement::setProjectLayouts(CmObject* layouts) {
    // The caller's reference is taken over even when the same object is held already.
    CmObject* old = projectLayouts;
    projectLayouts = layouts;
    if (old) old->release();
}

CmObject* PArrangement::getProjectLayouts() {
    // The window manager fills new layouts only while its per-project switch is on; otherwise
    // none remain with the project.
    if (projectLayouts) projectLayouts->release();
    projectLayouts = getSystem().takeProjectLayouts();
    return projectLayouts;
}

void PArrangement::setMetadata(CmObject* object) {
    if (object == metadata) return;
    if (object) object->addRef();
    if (metadata) metadata->release();
    metadata = object;
}

CmObject* PArrangement::getMetadata(bool update) {
    if (!metadata) metadata = new TolMedia::PAttributes;
    if (!update) return metadata;
    auto* set =
        metadata->isTypeOf("TolMedia::PAttributes") ? static_cast<TolMedia::PAttributes*>(metadata) : nullptr;
    if (!set) return metadata;
    set->setAttribute(AudioFileAttributes::kMediaType, FTaggedValue("Prj"), 0);
    set->setAttribute(AudioFileAttributes::kMediaAuthor, FTaggedValue(author.text16()), 0);
    set->setAttribute(AudioFileAttributes::kMediaProjectName, FTaggedValue(defaultTitle.text16()), 0);
    set->setAttribute(AudioFileAttributes::kAudioSampleRate, FTaggedValue(getSampleRate()), 0);
    set->setAttribute(AudioFileAttributes::kAudioSampleSize, FTaggedValue(int64(getSampleSize())), 0);
    if (root && setup) {
        if (TTempoTrack* tempo = root->getTempoTrack()) {
            const double seconds = setup->start.convertTo(gSecondsDomain);
            set->setAttribute(WaveFileHandler::kMusicalTempo,
                              FTaggedValue(double(tempo->getTempoAtTime(seconds))), 0);
            TBarInfo bar;
            TSignatureTrack* signatures = root->getSignatureTrack();
            if (signatures && signatures->getBarInfo(tempo->timeToPosition(seconds), bar)) {
                auto* signature = new CmRational(bar.numerator, bar.denominator);
                set->setAttribute(WaveFileHandler::kMusicalSignature,
                                  FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(signature))), 0);
                // Without the retain option the set took the reference over.
                if (set->getOptions() & TolMedia::PAttributes::kRetainObjects) signature->release();
            }
        }
    }
    return metadata;
}

// --- names and changes ---

void PArrangement::assignUntitledName() {
    const ConstString base(FTranslator::instance()->translate(u"Untitled"));
    MProject* projects = MProject::instance();
    for (int32 number = 1;; ++number) {
        String candidate(base);
        String digits;
        digits.printInt64(number);
        candidate.append(digits);
        bool taken = false;
        if (projects) {
            for (const CmLink* link = projects->getProjects().getHead(); link && !taken; link = link->next) {
                auto* other = static_cast<MRoot*>(link->object);
                IProjectDocument* document = other ? other->getOwnerDocument() : nullptr;
                if (!document || document == static_cast<IProjectDocument*>(this) || document->getFilePath())
                    continue;
                const char16* title = document->getTitle();
                taken = title && candidate.compare(ConstString(title)) == 0;
            }
        }
        if (!taken) {
            setTitle(candidate);
            return;
        }
    }
}

bool PArrangement::hasChanges(bool ignoreAutoSaveMark) const {
    if (isModified()) return true;
    if (hasFlag(kChangesAfterAutoSave) && !ignoreAutoSaveMark) return true;
    MProject* projects = MProject::instance();
    if (root && projects && projects->isActiveProject(root)) {
        IArrangementSystem& system = getSystem();
        if (system.hasStudioChanges() || system.hasWindowChanges()) return true;
    }
    return root && root->isModified();
}

double PArrangement::getMaxVolumeFactor() const {
    return setup ? setup->getMaxGainFactor() : 2.0;
}

bool PArrangement::modifyProjectOffset(double, int32, bool) {
    return false;
}

// --- save modes and switches ---

PArrangement::SaveScope::SaveScope(SaveKind kind) : previous(currentSaveKind) {
    currentSaveKind = kind;
}

PArrangement::SaveScope::~SaveScope() {
    currentSaveKind = previous;
}

PArrangement::SaveKind PArrangement::getSaveKind() {
    return currentSaveKind;
}

void PArrangement::setLiveMode(bool on) {
    arrangementLiveMode = on;
}

bool PArrangement::isLiveMode() {
    return arrangementLiveMode;
}

void PArrangement::setOpenWindowHook(OpenWindowHook hook) {
    openWindowHook = hook;
}

bool PArrangement::declareDefaults() {
    if (FDefaultPool* pool = FDefaultPool::instance()) {
        if (FDefaults* group = pool->getDefaults(kDefaultsGroup, 0, true)) {
            group->initString(kDefaultAuthorKey, u"");
            group->initString(kDefaultCompanyKey, u"");
        }
    }
    return true;
}

// --- stored forms ---

void PArrangement::finishSave(bool hadChanges) {
    if (currentSaveKind == kTemplateSave) return;
    clearModified();
    setFlag(kChangesAfterAutoSave, currentSaveKind == kAutomaticSave && hadChanges);
}

bool PArrangement::save(CmArchive& archive) {
    if (!root || !setup) return false;
    syncSetup();
    const bool hadChanges = hasChanges(false);
    if (!archive.writeObject(root) || !archive.writeObject(setup)) return false;
    if (!author.writeToArchive(archive) || !company.writeToArchive(archive) ||
        !defaultTitle.writeToArchive(archive))
        return false;
    finishSave(hadChanges);
    return archive.checkStream() == 0;
}

bool PArrangement::load(CmArchive& archive) {
    const int32 stored = archive.getVersion();
    CmObject* newRoot = archive.readObject("MRoot");
    if (!newRoot) return false;
    CmObject* newSetup = archive.readObject("PArrangeSetup");
    if (!newSetup) {
        newRoot->release();
        return false;
    }
    detachRoot();
    if (setup) setup->release();
    root = static_cast<MRoot*>(newRoot);
    setup = static_cast<PArrangeSetup*>(newSetup);
    attachRoot();
    clearModified();
    if (stored >= 1) {
        if (!author.readFromArchive(archive) || !company.readFromArchive(archive) ||
            !defaultTitle.readFromArchive(archive))
            return false;
    }
    if (stored == 2) {
        // The window layouts of that version travel inside the document; the reader takes them
        // from the root's attributes after loading. An empty or unreadable list only loses the
        // arrangement of the windows.
        if (CmObject* layouts = getSystem().readLegacyLayouts(archive))
            root->setAttributeObjectByKind(kLayoutsAttribute, layouts, EventAttributes::kOwnedObject);
    }
    return archive.checkStream() == 0;
}

bool PArrangement::storeAttributes(FAttributes& attributes) {
    if (!root || !setup) return false;
    syncSetup();
    const bool hadChanges = hasChanges(false);
    root->addRef();
    attributes.setObject("Data Root", root, true);
    setup->addRef();
    attributes.setObject("Setup", setup, true);
    if (!author.isEmpty()) attributes.setString("Author", author);
    if (!company.isEmpty()) attributes.setString("Company", company);
    if (!defaultTitle.isEmpty()) attributes.setString("Def-Title", defaultTitle);
    finishSave(hadChanges);
    return true;
}

bool PArrangement::restoreAttributes(FAttributes& attributes) {
    CmObject* newRoot = attributes.getObject("Data Root", "MRoot");
    if (!newRoot) return false;
    if (!newRoot->isTypeOf("MRoot")) {
        newRoot->release();
        return false;
    }
    // A setup of its own, whatever holds the stored one.
    PArrangeSetup* newSetup = nullptr;
    if (CmObject* stored = attributes.getObject("Setup", "PArrangeSetup")) {
        if (stored->isTypeOf("PArrangeSetup"))
            newSetup = new PArrangeSetup(*static_cast<PArrangeSetup*>(stored));
        stored->release();
    }
    if (!newSetup) {
        newSetup = new PArrangeSetup(false);
        attributes.restoreObject("Setup", newSetup);
    }
    detachRoot();
    if (setup) setup->release();
    root = static_cast<MRoot*>(newRoot);
    setup = newSetup;
    attachRoot();
    clearModified();
    attributes.getString("Author", author);
    attributes.getString("Company", company);
    attributes.getString("Def-Title", defaultTitle);
    return true;
}

// --- notifications and messages ---

void PArrangement::notify(CmObject* sender, int32 message) {
    if (root && sender == root) {
        rootChanged(root->getRootInterface(), IProjectDocument::kLengthChanged);
        return;
    }
    GDocument::notify(sender, message);
}

void PArrangement::rootChanged(IRoot*, int32) {
    if (setup && root) setup->length.setTime(TTime(gSecondsDomain, root->getLength()));
    setChanged();
}

void PArrangement::setChanged() {
    setModified(true);
    notifyChangedLater(1);
}

int32 PArrangement::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage("CreateAutomation")) return createAutomation(message);
    if (message->isMessage("GetFreezeParams")) return getFreezeParams(message);
    if (message->isMessage(kDocumentSampleRateChangedMessage)) {
        IArrangementSystem& system = getSystem();
        if (setup && system.hasAudioDevice()) {
            const double oldRate = setup->sampleRate;
            const double oldPull = setup->pullFactor;
            setup->sampleRate = static_cast<float>(system.getDeviceSampleRate());
            setup->pullFactor = system.getDevicePullFactor();
            changeSampleRate(oldRate, oldPull);
        }
        return 1;
    }
    return 0;
}

int32 PArrangement::createAutomation(FMessage* message) {
    if (root && root->isActivating()) return 0;
    // Automation tracks need the device nodes' automation kinds, which this program's devices do
    // not report yet: every request is refused.
    (void)message;
    return -1;
}

int32 PArrangement::getFreezeParams(FMessage* message) {
    if (!root || !root->getWorkingDirectory()) return -1;
    if (CmObject* device = message->getObject("Device")) {
        // The range the tracks playing to the device cover.
        double start = MRoot::kMaxLength;
        double end = 0.0;
        std::vector<MTrackEvent*> tracks;
        collectRootTracks(root, false, tracks);
        auto* question = new FMessage(MTrackEvent::kHasOutput);
        question->setObject("Device", device, EventAttributes::kSharedObject);
        std::vector<MEvent*> events;
        for (MTrackEvent* track : tracks) {
            if (track->handleMessage(question) != 1) continue;
            events.clear();
            collectTrackContents(track, events);
            for (MEvent* event : events) {
                start = std::min(start, event->getStart());
                end = std::max(end, event->getStart() + event->getLength());
            }
        }
        question->release();
        if (!(end > start)) return -1;
        message->setFloat("End", end);
        message->setFloat("Start", start);
    } else {
        message->setFloat("End", root->getLastEventEnd(nullptr));
    }
    message->setObject("Path", root->getWorkingDirectory(), EventAttributes::kSharedObject);
    message->setFloat("MaxEnd", root->getLength());
    return 1;
}

// --- automation folders ---

int32 PArrangement::getAutomationFolderTag(int32 kind) {
    const AutomationFolderKind* entry = findFolderKind(kind);
    return entry ? tagOf(entry->tag) : 0;
}

const char8* PArrangement::getAutomationFolderName(int32 kind) {
    const AutomationFolderKind* entry = findFolderKind(kind);
    return entry ? entry->name : nullptr;
}

bool PArrangement::isAutomationFolder(MTrackEvent* track) {
    if (!track || !track->isFolder()) return false;
    int64 value = 0;
    return intAttribute(track, kFolderKindAttribute, value) && value > 0;
}

MTrackEvent* PArrangement::findAutomationFolder(int32 kind) {
    const AutomationFolderKind* entry = findFolderKind(kind);
    if (!entry || !root) return nullptr;
    const int32 tag = tagOf(entry->tag);
    std::vector<MTrackEvent*> folders;
    collectRootTracks(root, true, folders);
    const String name(FTranslator::instance()->translate(String(entry->name).text16()));
    for (MTrackEvent* folder : folders) {
        int64 value = 0;
        if (intAttribute(folder, kFolderKindAttribute, value) && value == tag) {
            const char16* current = folder->getName();
            if (!current || name.compare(ConstString(current)) != 0) folder->setName(name.text16());
            return folder;
        }
        // Older projects mark the folder with an attribute keyed by the tag itself.
        if (intAttribute(folder, tag, value) && value > 0) {
            folder->removeAttribute(tag);
            folder->setAttributeInt(kFolderKindAttribute, tag);
            return folder;
        }
    }
    return nullptr;
}

MTrackEvent* PArrangement::createAutomationFolder(int32, MMacroCommand*) {
    // There is no folder track class yet.
    return nullptr;
}

// --- GDocument ---

void PArrangement::setPath(FNPath* path) {
    GDocument::setPath(path);
    // A project read from its file has no name of its own yet: it takes the file's, without the
    // extension, as a new project takes its folder's (the window title and the backups' names
    // use it).
    if (path && GDocument::getTitle().isEmpty()) {
        String name;
        if (path->getNameWithoutExtension(name, false) && !name.isEmpty()) setTitle(name);
    }
    if (!root) return;
    if (MDataNode* node = root->getDataNode()) {
        node->setDirty(4);
        node->notifyChanged(4);
    }
    if (PPool* pool = root->getPool()) pool->setDocumentPath(path);
}

bool PArrangement::getDefaultPath(FNPath& out) const {
    FNPath* folder = root ? root->getWorkingDirectory() : nullptr;
    if (!folder) return false;
    out.assign(*folder);
    const String& name = getTitle();
    const ConstString untitled(FTranslator::instance()->translate(u"Untitled"));
    if (!name.isEmpty() && name.compare(untitled, untitled.length()) != 0)
        out.append(name.text16(), FPath::kFile);
    return true;
}

void PArrangement::clearModified() {
    IArrangementSystem& system = getSystem();
    system.updateTrackedDevices();
    system.clearStudioChanges();
    system.refreshWindows();
    if (root) root->markSaved();
    GDocument::clearModified();
}

bool PArrangement::activate() {
    IArrangementSystem& system = getSystem();
    system.updateTrackedDevices();
    system.giveProjectLayouts(projectLayouts);
    system.setWindowProject(root);
    // The legacy folder conversion of older projects is not built: the mark is cleared so it is
    // not asked again.
    setFlag(kFolderConversionDue, false);
    return true;
}

bool PArrangement::deactivate() {
    IArrangementSystem& system = getSystem();
    if (system.hasStudioChanges() || system.hasWindowChanges()) setModified(true);
    getProjectLayouts();
    system.setWindowProject(nullptr);
    return true;
}

UWindow* PArrangement::openWindow(int32 windowFlags) {
    if (windowFlags) return nullptr;
    return openWindowHook ? openWindowHook(this, kWindowClass) : nullptr;
}

bool PArrangement::getCreatorText(String& out) const {
    if (!readVersion) return false;
    out = readVersion->getApplication();
    return true;
}

// --- ISampleRateProvider ---

double PArrangement::getSampleRate() {
    return setup ? double(setup->sampleRate) * setup->filmPullFactor : 44100.0;
}

double PArrangement::getSecondSampleRate() {
    return setup ? double(setup->sampleRate) : 44100.0;
}

int32 PArrangement::getSampleSize() {
    return setup ? setup->sampleSize : 16;
}

void PArrangement::onProjectActivated() {
    applySetup(false, false);
}

void PArrangement::clipRateChanged(double factor) {
    if (factor != 1.0) setChanged();
}

// --- IProjectDocument ---

const char16* PArrangement::getTitle() {
    titleText = GDocument::getTitle();
    return titleText.text16();
}

void PArrangement::setTitle(const char16* title) {
    GDocument::setTitle(ConstString(title ? title : u""));
}

void PArrangement::filePathChanged(const FNPath& path) {
    auto* copy = new FNPath(path);
    setPath(copy);
    copy->release();
    notifyChanged(1);
}
