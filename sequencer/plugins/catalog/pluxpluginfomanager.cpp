/*
 * Keeps what the host knows about plug-in classes: a record per class with busses, latency and
 * flags, and counters of their instances. A record enters the list through
 * updatePlugInfoFromProcessor, and updatePlugInformation completes unfinished ones by starting
 * each plug-in briefly; both use measure. The same object hands global delegates to new
 * controllers and holds back requests while deferring is on. It is created on first use and
 * instance() gives null after the singletons are destroyed, so callers have to check. The list,
 * the delegates and the pending requests each hold a reference to what they contain.
 */
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fservicemanager.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"
#include "sequencer/ui/window/core/idialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

CMOBJECT_REGISTER(PluxPlugInfo, CmObject, 0)
CMOBJECT_REGISTER(ComponentInstanceCounter, CmObject, 0)
CMOBJECT_REGISTER(PluxPlugInfoManager, CmObject, 0)

namespace {

// Typed as the base class because its address is handed to addSingleton; instance() casts it back.
FObject* theCatalogue = nullptr;

FTranslatedString kUpdatingText = {WideLiteralCache::instance()->wideString("Updating Plug-in Information"),
                                   nullptr};

// Release the reference of an interface got from a plug-in.
template <typename T> void releaseInterface(T*& object) {
    if (object) object->release();
    object = nullptr;
}

bool makeCatalogueAtExit() {
    PluxPlugInfoManager::instance();
    return true;
}

const OneTimeProcedure catalogueProcedure(false, &makeCatalogueAtExit, PluxPlugInfoManager::kProcedureName,
                                          50);

} // namespace

// -- PluxPlugInfo ---------------------------------------------------------------------------------

uint32 PluxPlugInfo::kindFlags(const ConstString& subCategories) {
    // Instrument counts only at the start of the text, the other words anywhere.
    // Instrument|External gives both flags, while Fx|Instrument gives none. Trimming keeps leading
    // blanks from hiding the first word.
    String text(subCategories);
    text.trim();
    uint32 result = 0;
    if (text.startsWith(ConstString("Instrument"), ConstString::kCaseInsensitive)) result |= kInstrument;
    if (text.contains(ConstString("DSPBased")) || text.contains(ConstString("External")) ||
        text.contains(ConstString("OnlyOfflineProcess")))
        result |= kNotPrefetchable;
    return result;
}

bool PluxPlugInfo::storeAttributes(FAttributes& attributes) {
    attributes.setInt(kInputBussesKey, inputBusCount);
    attributes.setInt(kOutputBussesKey, outputBusCount);
    attributes.setInt(kInputArrangementKey, inputArrangement);
    attributes.setInt(kOutputArrangementKey, outputArrangement);
    attributes.setInt(kLatencyKey, latency);
    attributes.setInt(kSideChainKey, sideChainInputBusses);
    // The complete flag is stored with the others, so a restored record that was measured before
    // is not measured again.
    attributes.setInt(kFlagsKey, int64(flags));
    char8 text[33];
    classId.toString(text);
    attributes.setString8(kUidKey, text);
    return true;
}

bool PluxPlugInfo::restoreAttributes(FAttributes& attributes) {
    attributes.getInt(kInputBussesKey, inputBusCount);
    attributes.getInt(kOutputBussesKey, outputBusCount);
    attributes.getInt(kInputArrangementKey, inputArrangement);
    attributes.getInt(kOutputArrangementKey, outputArrangement);
    attributes.getInt(kLatencyKey, latency);
    attributes.getInt(kSideChainKey, sideChainInputBusses);
    attributes.getInt(kFlagsKey, flags);
    String uid;
    // The class id stays as it is when the attributes have none.
    if (attributes.getString(kUidKey, uid)) {
        uid.toMultiByte();
        classId.fromString(uid.text8());
    }
    return true;
}

// -- Counters -------------------------------------------------------------------------------------

ComponentInstanceCounter* PluxPlugInfoManager::Counters::find(FComponentDescription* description) const {
    // Counters are matched by the description object itself, not by class id. A null description
    // has no counter, which lets the remove and count methods accept null.
    if (!description) return nullptr;
    for (ComponentInstanceCounter* counter : list)
        if (counter->description == description) return counter;
    return nullptr;
}

int32 PluxPlugInfoManager::Counters::add(FComponentDescription* description) {
    if (ComponentInstanceCounter* counter = find(description)) {
        // The created count goes up with each instance and does not fall with a removal, while the
        // current count does both.
        counter->created++;
        return ++counter->current;
    }
    list.push_back(new ComponentInstanceCounter(description));
    return 1;
}

int32 PluxPlugInfoManager::Counters::remove(FComponentDescription* description) {
    ComponentInstanceCounter* counter = find(description);
    if (!counter) return 0;
    int32 left = --counter->current;
    // The counter disappears with its last instance and takes the created count with it; the next
    // add starts afresh.
    if (left <= 0) {
        // Taken off the list before the release, so the list does not keep a pointer to a deleted
        // counter.
        list.erase(std::find(list.begin(), list.end(), counter));
        counter->release();
        return 0;
    }
    return left;
}

// -- PluxPlugInfoManager ----------------------------------------------------------------------------

PluxPlugInfoManager* PluxPlugInfoManager::instance() {
    if (!theCatalogue) {
        // Without this test a late call during shutdown would create a second catalogue after the
        // singletons have been cleared away.
        if (singletonsDestroyed()) return nullptr;
        theCatalogue = new PluxPlugInfoManager;
        addSingleton(&theCatalogue);
    }
    return static_cast<PluxPlugInfoManager*>(theCatalogue);
}

PluxPlugInfoManager::PluxPlugInfoManager(FComponentRegistry* ownRegistry) : registry(ownRegistry) {}

PluxPlugInfoManager::~PluxPlugInfoManager() {
    for (PluxPlugInfo* entry : entries) entry->release();
    for (ComponentInstanceCounter* counter : loaded.list) counter->release();
    for (ComponentInstanceCounter* counter : unloaded.list) counter->release();
    // Requests still waiting at this point are dropped without being performed.
    for (PluxDeferredRequest* request : pending) request->release();
    for (GlobalDelegate& entry : delegates) entry.delegate->release();
}

FComponentRegistry& PluxPlugInfoManager::getRegistry() const {
    return registry ? *registry : FComponentRegistry::instance();
}

// The result is borrowed from the list; a caller that keeps it must add a reference.
PluxPlugInfo* PluxPlugInfoManager::findPlugInfo(const FUID& classId) const {
    for (PluxPlugInfo* entry : entries)
        if (entry->classId == classId) return entry;
    return nullptr;
}

// The caller owns a reference to the result in both cases: a listed record gets an extra one, a
// new record comes with its first. Null means that the service is absent or does not know the
// class.
PluxPlugInfo* PluxPlugInfoManager::getPlugInfo(FComponentDescription* description) {
    if (!description) return nullptr;
    if (PluxPlugInfo* listed = findPlugInfo(description->getClassID())) {
        listed->addRef();
        return listed;
    }
    FServiceManager* services = FServiceManager::instance();
    IPluginBase* service = services ? services->getService(FUID(IPluginInfoService::classId)) : nullptr;
    if (!service) return nullptr;
    IPluginInfoService* info = nullptr;
    if (service->queryInterface(IPluginInfoService::iid, reinterpret_cast<void**>(&info)) != kResultOk ||
        !info)
        return nullptr;
    IPluginInfoService::Info record;
    // Fields that the service leaves untouched then read as 0.
    std::memset(&record, 0, sizeof(record));
    tresult known = info->getInfo(description->getClassID().getTUID().bytes, &record);
    info->release();
    if (known != kResultOk) return nullptr;
    auto* entry = new PluxPlugInfo(description->getClassID());
    entry->flags = PluxPlugInfo::kindFlags(description->subCategories);
    entry->latency = record.latency;
    entry->inputBusCount = record.inputBusCount;
    entry->outputBusCount = record.outputBusCount;
    entry->inputArrangement = record.inputArrangement;
    entry->outputArrangement = record.outputArrangement;
    entry->flags |= PluxPlugInfo::kSample32;
    if (record.processes64Bit)
        entry->flags |= PluxPlugInfo::kSample64;
    else
        entry->flags &= ~uint32(PluxPlugInfo::kSample64);
    // The new record is not put on the list and lacks the complete flag, so the next call for an
    // unlisted class asks the service again.
    return entry;
}

void PluxPlugInfoManager::measure(PluxPlugInfo& entry, IPluxAudioProcessor* processor,
                                  FComponentDescription* description) const {
    // Only the instrument bit is taken from the category text here; the prefetch bit keeps the
    // value it had.
    if (description)
        entry.flags |= PluxPlugInfo::kindFlags(description->subCategories) & PluxPlugInfo::kInstrument;
    // Latency arrives unsigned and is stored signed. A value such as 0xFFFFFFFF becomes 0x7FFFFFFF
    // instead of turning into -1.
    entry.latency = int32(std::min<uint32>(processor->getLatencySamples(), 0x7FFFFFFF));
    // Sets or clears the bit, so a new measurement also takes back an earlier yes.
    auto setFlag = [&entry](uint32 flag, bool on) {
        entry.flags = on ? entry.flags | flag : entry.flags & ~flag;
    };
    setFlag(PluxPlugInfo::kSample32, processor->canProcessSampleSize(Plux::kSample32) == kResultOk);
    setFlag(PluxPlugInfo::kSample64, processor->canProcessSampleSize(Plux::kSample64) == kResultOk);
    Plux::SpeakerArrangement arrangement = 0;
    entry.inputArrangement =
        processor->getBusArrangement(Plux::kInput, 0, &arrangement) == kResultOk ? int64(arrangement) : 0;
    arrangement = 0;
    entry.outputArrangement =
        processor->getBusArrangement(Plux::kOutput, 0, &arrangement) == kResultOk ? int64(arrangement) : 0;
    IPluxComponent* component = nullptr;
    // Zeroed beforehand, because a processor without the component interface skips the block below
    // and must not keep old counts.
    entry.inputBusCount = entry.outputBusCount = entry.sideChainInputBusses = 0;
    if (processor->queryInterface(IPluxComponent::iid, reinterpret_cast<void**>(&component)) == kResultOk &&
        component) {
        // A negative answer from the plug-in counts as no busses.
        entry.inputBusCount = std::max(0, component->getBusCount(Plux::kAudio, Plux::kInput));
        entry.outputBusCount = std::max(0, component->getBusCount(Plux::kAudio, Plux::kOutput));
        // Limits how many busses are asked about, in case a plug-in reports an absurd number; the
        // stored bus count is not cut.
        int32 asked = std::min(entry.inputBusCount, kMaxMeasuredBusses);
        for (int32 i = 0; i < asked; i++) {
            Plux::BusInfo info;
            std::memset(&info, 0, sizeof(info));
            // Auxiliary audio inputs are what counts as side-chain inputs.
            if (component->getBusInfo(Plux::kAudio, Plux::kInput, i, &info) == kResultOk &&
                info.busType == Plux::kAux)
                entry.sideChainInputBusses++;
        }
        releaseInterface(component);
    }
    // Set even when some questions went unanswered, so the class is not started again for the same
    // result.
    entry.flags |= PluxPlugInfo::kComplete;
}

PluxPlugInfo* PluxPlugInfoManager::updatePlugInfoFromProcessor(IPluxAudioProcessor* processor,
                                                               const FUID& classId) {
    PluxPlugInfo* listed = findPlugInfo(classId);
    // A finished record is returned untouched. The pointer this method returns belongs to the
    // list, unlike that of getPlugInfo.
    if (listed && listed->hasFlag(PluxPlugInfo::kComplete)) return listed;
    if (!processor) return listed;
    FComponentDescription* description = getRegistry().findComponent(classId);
    PluxPlugInfo* entry = listed;
    if (entry) {
        // This reference stands for the new place in the list. Without it the release below could
        // delete the record before it is appended again.
        entry->addRef();
    } else {
        // A class the registry does not know gets no new record, whereas a listed one is still
        // measured without its description.
        if (!description) return nullptr;
        entry = new PluxPlugInfo(classId);
        entry->flags = PluxPlugInfo::kindFlags(description->subCategories);
    }
    measure(*entry, processor, description);
    if (listed) {
        // A record that was already listed moves to the end of the list.
        entries.erase(std::find(entries.begin(), entries.end(), listed));
        listed->release();
    }
    entries.push_back(entry);
    return entry;
}

void PluxPlugInfoManager::updatePlugInformation() {
    // Collected first because the progress range needs the number of open records, and so that no
    // dialog appears when there are none.
    std::vector<PluxPlugInfo*> open;
    for (PluxPlugInfo* entry : entries)
        if (!entry->hasFlag(PluxPlugInfo::kComplete)) open.push_back(entry);
    if (open.empty()) return;
    // The dialog's progress steps also let the window side paint and take the user's input, as
    // each plug-in may take a while to start.
    SharedPtr<UProgressNotifier> progress;
    // Without a dialog service the work goes on, just without progress or a way to cancel.
    if (IDialogs* dialogs = IDialogs::instance())
        progress = SharedPtr<UProgressNotifier>::adopt(
            dialogs->createProgressDialog(FTranslatedString::get(kUpdatingText), nullptr, 0));
    if (progress) {
        progress->begin();
        progress->setRange(0, int32(open.size()));
    }
    int32 step = 0;
    for (PluxPlugInfo* entry : open) {
        // Cancelling leaves the remaining records incomplete, so the next call takes them up
        // again; those already measured are kept.
        if (progress && progress->isCancelled()) break;
        FComponentDescription* description = getRegistry().findComponent(entry->classId);
        if (progress) {
            progress->setValue(++step);
            if (description) progress->setText(description->getName());
        }
        // The plug-in object itself: a plain instance of a plug-in class is the controller device
        // the "Audio Module Class" creator wraps around it, which is no processor.
        FUnknown* object = getRegistry().createInstanceEx(entry->classId, true);
        if (!object) object = getRegistry().createInstance(nullptr, entry->classId);
        // A class that cannot be created stays incomplete and is tried again on the next call.
        if (!object) continue;
        IPluginBase* base = nullptr;
        if (object->queryInterface(IPluginBase::iid, reinterpret_cast<void**>(&base)) == kResultOk && base) {
            // A plug-in has to be initialised before it can be asked about busses and latency, and
            // terminate is owed only after a successful initialize. The processor interface is
            // given back before terminate, and the object itself goes last.
            if (base->initialize(static_cast<FUnknown*>(&FHostContext::instance())) == kResultOk) {
                IPluxAudioProcessor* processor = nullptr;
                if (object->queryInterface(IPluxAudioProcessor::iid, reinterpret_cast<void**>(&processor)) ==
                        kResultOk &&
                    processor) {
                    measure(*entry, processor, getRegistry().findComponent(entry->classId));
                    releaseInterface(processor);
                }
                base->terminate();
            }
            releaseInterface(base);
        }
        object->release();
    }
    // Reached after a cancel too, so the dialog is closed in both cases.
    if (progress) progress->end();
}

bool PluxPlugInfoManager::isPrefetchExcluded(const FUID& classId) const {
    PluxPlugInfo* entry = findPlugInfo(classId);
    // A class without a record counts as excluded, since nothing is known that would permit
    // prefetching it.
    return !entry || entry->hasFlag(PluxPlugInfo::kNotPrefetchable);
}

bool PluxPlugInfoManager::isUserPrefetchEnabled(const FUID& classId) const {
    PluxPlugInfo* entry = findPlugInfo(classId);
    // An unknown class gives false here as well, so both questions lead to no prefetching.
    return entry && !entry->hasFlag(PluxPlugInfo::kUserPrefetchOff);
}

int32 PluxPlugInfoManager::addInstance(FComponentDescription* description,
                                       IPluxDelegateReceiver* controller) {
    if (!description) return 0;
    int32 count = loaded.add(description);
    if (controller) {
        // An empty class filter matches all classes. Delegates are attached at this moment, so one
        // registered later reaches only controllers that are added after it.
        for (GlobalDelegate& entry : delegates)
            if (!entry.classFilter.isValid() || entry.classFilter == description->getClassID())
                controller->attachGlobalDelegate(entry.delegateId, entry.delegate);
    }
    return count;
}

int32 PluxPlugInfoManager::removeInstance(FComponentDescription* description) {
    return loaded.remove(description);
}

int32 PluxPlugInfoManager::countInstances(FComponentDescription* description) const {
    ComponentInstanceCounter* counter = loaded.find(description);
    // The effect menu uses this number to grey out a single-instance class that is in use.
    return counter ? counter->current : 0;
}

int32 PluxPlugInfoManager::countCreatedInstances(FComponentDescription* description) const {
    ComponentInstanceCounter* counter = loaded.find(description);
    return counter ? counter->created : 0;
}

int32 PluxPlugInfoManager::addUnloadedInstance(FComponentDescription* description) {
    // Tested here because add would create a counter for a null description; the removal needs no
    // such test, as find answers null for null.
    return description ? unloaded.add(description) : 0;
}

int32 PluxPlugInfoManager::removeUnloadedInstance(FComponentDescription* description) {
    return unloaded.remove(description);
}

int32 PluxPlugInfoManager::countCreatedUnloadedInstances(FComponentDescription* description) const {
    ComponentInstanceCounter* counter = unloaded.find(description);
    return counter ? counter->created : 0;
}

bool PluxPlugInfoManager::addGlobalDelegate(const FUID& classFilter, const FUID& delegateId,
                                            FUnknown* delegate) {
    if (!delegate) return false;
    // A delegate id may be registered once, whatever its class filter; a second registration is
    // refused and takes no reference. Removal, by contrast, asks for both ids to match.
    for (const GlobalDelegate& entry : delegates)
        if (entry.delegateId == delegateId) return false;
    delegate->addRef();
    delegates.push_back({classFilter, delegateId, delegate});
    return true;
}

bool PluxPlugInfoManager::removeGlobalDelegate(const FUID& classFilter, const FUID& delegateId) {
    for (auto it = delegates.begin(); it != delegates.end(); ++it) {
        if (it->delegateId == delegateId && it->classFilter == classFilter) {
            // Erasing invalidates the iterator, so the pointer is copied first. The release comes
            // after the entry is gone, and the list no longer refers to the delegate if that was
            // its last reference.
            FUnknown* delegate = it->delegate;
            delegates.erase(it);
            delegate->release();
            return true;
        }
    }
    return false;
}

void PluxPlugInfoManager::setDeferring(bool value) {
    if (value == deferring) return;
    // The flag changes before the waiting requests run, so a request that issues another one has
    // it performed at once instead of queued.
    deferring = value;
    if (value) return;
    std::vector<PluxDeferredRequest*> requests;
    // Working on a list of its own keeps the loop intact if performing a request changes the
    // pending list.
    requests.swap(pending);
    for (PluxDeferredRequest* request : requests) {
        request->addRef();
        // Someone besides the set and this loop still holds it: the request still matters.
        if (request->getRefCount() > 2) request->perform();
        request->release();
    }
    // Gives up the references taken when the requests were queued.
    for (PluxDeferredRequest* request : requests) request->release();
}

void PluxPlugInfoManager::performOrDefer(PluxDeferredRequest* request) {
    if (!request) return;
    if (!deferring) {
        request->perform();
        return;
    }
    // The same request object is queued once, however often it is issued, and keeps its first
    // place in the order.
    if (std::find(pending.begin(), pending.end(), request) != pending.end()) return;
    request->addRef();
    pending.push_back(request);
}

// Reads an id string in which the second character tells the kind, the digits follow from index 2
// and the plug-in name starts at index 34. The name is filled in even when the id is then
// rejected; it is empty for strings of 34 characters or fewer.
bool PluxPlugInfoManager::idStringToPluginUID(const ConstString& idString, FUID& classId, String& name) {
    String text(idString);
    text.toMultiByte();
    const int32 length = text.length();
    name = u"";
    if (length > 34) text.extract(name, 34);
    if (length < 2) return false;
    const char8* chars = text.text8();
    char8 digits[33];
    if (chars[1] == '3' || chars[1] == '5') {
        if (length < 34) return false;
        std::memcpy(digits, chars + 2, 32);
        digits[32] = 0;
        auto swapPairs = [&digits](int32 a, int32 b) {
            std::swap(digits[a], digits[b]);
            std::swap(digits[a + 1], digits[b + 1]);
        };
        // The first four bytes and the next two pairs are stored in reversed byte order, as in a
        // Windows GUID. 0011223344556677 becomes 3322110055447766, and the last 16 digits stay as
        // they are.
        swapPairs(0, 6);
        swapPairs(2, 4);
        swapPairs(8, 10);
        swapPairs(12, 14);
    } else {
        // At most eight hexadecimal digits make the 32-bit id.
        uint32 id = 0;
        int32 count = 0;
        // Stops at the first character that is not a hexadecimal digit, so a shorter number is
        // accepted and no digits at all give 0.
        for (int32 i = 2; i < length && count < 8; i++, count++) {
            char8 c = chars[i];
            uint32 digit = 0;
            if (c >= '0' && c <= '9')
                digit = uint32(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = uint32(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = uint32(c - 'A' + 10);
            else
                break;
            id = id << 4 | digit;
        }
        // Reverses the four bytes: 0x12345678 becomes 0x78563412.
        uint32 reversed = (id >> 24) | ((id >> 8) & 0xFF00) | ((id << 8) & 0xFF0000) | (id << 24);
        // Lower case makes the resulting class id independent of how the name is capitalised.
        String lower(name);
        lower.toLower();
        lower.toMultiByte();
        // Six fixed digits and eight from the id make 14; nine bytes of the name add 18, which
        // gives the 32 digits of a class id.
        std::snprintf(digits, sizeof(digits), "504C58%08X", reversed);
        for (int32 i = 0; i < 9; i++) {
            // Short names are filled up with zero bytes: Echo gives 6563686F followed by ten
            // zeros. Characters after the ninth are ignored.
            uint8 byte = i < lower.length() ? uint8(lower.text8()[i]) : 0;
            std::snprintf(digits + 14 + 2 * i, sizeof(digits) - size_t(14 + 2 * i), "%02X", byte);
        }
    }
    // Matters for the digits copied straight from the input, which may hold other characters. The
    // cast is needed because isxdigit is undefined for negative values.
    for (int32 i = 0; i < 32; i++)
        if (!std::isxdigit(static_cast<unsigned char>(digits[i]))) return false;
    return classId.fromString(digits);
}

// -- PlugInfoDeferScope ----------------------------------------------------------------------------

PlugInfoDeferScope::PlugInfoDeferScope() {
    if (PluxPlugInfoManager* catalogue = PluxPlugInfoManager::instance()) {
        // Remembering the earlier state lets scopes nest: an inner scope finds deferring already
        // on and restores it to on, so the waiting requests run when the outermost scope ends.
        saved = catalogue->isDeferring();
        catalogue->setDeferring(true);
    }
}

PlugInfoDeferScope::~PlugInfoDeferScope() {
    // The catalogue is fetched anew, as it may have been destroyed since the scope began.
    if (PluxPlugInfoManager* catalogue = PluxPlugInfoManager::instance()) catalogue->setDeferring(saved);
}

int32 PluxPlugInfoManager::broadcastKnobMode(PLUXMixerDevice* mixer) {
    if (!mixer) mixer = PLUXMixerDevice::instance();
    if (!mixer) return 0;
    // The mixer has no instrument slot folder yet: the channels' insert slots are all there is.
    int32 reached = 0;
    // Channels are numbered without gaps as far as this loop is concerned: the first null ends it.
    for (int32 c = 0; PLUXChannel* channel = mixer->getChannel(c); ++c) {
        ASlotFolder* inserts = channel->getInsertFolder();
        const int32 slots = inserts ? inserts->countSlots() : 0;
        for (int32 s = 0; s < slots; ++s) {
            ASlot* slot = inserts->getSlot(s);
            PDevice* device = slot ? slot->getSlotDevice() : nullptr;
            // The type is checked by name before the cast below, since a slot may be empty or hold
            // another kind of device.
            if (!device || !device->isTypeOf("PluxCtrlInternalEffect", true)) continue;
            auto* effect = static_cast<PluxCtrlInternalEffect*>(device);
            PluxEditController* controller = effect->getEditController();
            // Counts effects that have a processor and whose controller accepted the mode; the
            // others are passed over without an error.
            if (effect->getProcessor() && controller && controller->applyKnobMode()) ++reached;
        }
    }
    return reached;
}
