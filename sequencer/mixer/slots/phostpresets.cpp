/*
 * Stores, finds and recalls device node presets through a list that is fetched from the preset
 * pool on first use and then kept. A restore, from attributes or from an archive, drops that list,
 * and building the sub-banks fetches it again under the new bank ID. A store goes through a
 * temporary list value that is given the bank's two hooks, one for the data and one for the name,
 * so the pending name is state shared between the store and its hook. Preset data is handed out as
 * a counted reference that the receiver releases.
 */
#include "sequencer/mixer/slots/phostpresets.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"

#include <cstring>

CMOBJECT_REGISTER(FAttribPreset, FAttributes, 0)
CMOBJECT_REGISTER(PHostPresets, PPresetBank, 0)

namespace {

// The object's binary archive form.
bool archiveBytes(CmObject* object, FMemoryStream& out) {
    CmBinaryArchive archive(&out, true);
    return archive.writeObject(object) && archive.checkStream() == 0;
}

} // namespace

PHostPresets::PHostPresets() = default;

// The copy shares the list but not the hooks: `nameSource` is not among the initialisers, so its
// default `{this}` ties it to the copy and not to the source bank.
PHostPresets::PHostPresets(const PHostPresets& other)
    : PPresetBank(other), storageType(other.storageType), bankIdText(other.bankIdText), list(other.list),
      listLookedUp(other.listLookedUp), pendingName(other.pendingName), hasPendingName(other.hasPendingName) {
    // A reference of its own: the copy gives one back when it goes.
    if (list) list->acquire();
    // The node part copied the sub-banks' structure as nodes; the copy mirrors no folders itself.
    removeAllChildren();
}

PHostPresets::~PHostPresets() {
    if (list) list->releaseList();
    list = nullptr;
}

// Changes the text alone. A list already looked up stays in use until a restore drops it or
// `setPresetList` replaces it.
void PHostPresets::setBankId(const char16* id) {
    bankIdText.assign(id ? id : u"");
}

void PHostPresets::setPresetList(FPresetList* newList) {
    // Taking the new reference first keeps the list alive when the bank is given the list it
    // already holds.
    if (newList) newList->acquire();
    if (list) list->releaseList();
    list = newList;
    // Also set for a null list, which pins the bank to having none: the pool is then not asked.
    listLookedUp = true;
}

FPresetList* PHostPresets::getPresetList() {
    if (list || listLookedUp) return list;
    // Set before the outcome is known, so a lookup that fails, or is made while the bank ID is
    // still empty, is not repeated. A restore clears the flag.
    listLookedUp = true;
    if (bankIdText.isEmpty()) return nullptr;
    FPresetPool* pool = FPresetPool::instance();
    // The pool hands a folder list with a holder's reference for this bank.
    list = pool ? pool->getPresetList(bankIdText.text16(), FPresetList::kFolder, nullptr) : nullptr;
    return list;
}

void PHostPresets::makeSubBanks() {
    removeAllChildren();
    FPresetList* own = getPresetList();
    if (!own) return;
    for (int32 i = 0; i < own->countSubLists(); ++i) {
        FPresetList* sub = own->getSubList(i);
        if (!sub) continue;
        auto* bank = new PHostPresets;
        bank->storageType = storageType;
        bank->bankIdText = bankIdText;
        bank->setName(sub->getName().text16());
        // The sub-bank carries the parent's bank ID, so without a list set here its first lookup
        // would ask the pool under that ID instead of using the sub-list. Example: sub-lists A
        // (holding C) and B give two children, and the recursion below gives A one child.
        bank->setPresetList(sub);
        addChild(bank);
        bank->makeSubBanks();
    }
}

bool PHostPresets::storeAttributes(FAttributes& attributes) {
    attributes.setString(kBankNameKey, name.text16());
    attributes.setInt(kStorageTypeKey, storageType);
    attributes.setString(kBankIdKey, bankIdText.text16());
    return true;
}

bool PHostPresets::restoreAttributes(FAttributes& attributes) {
    String text;
    if (attributes.getString(kBankNameKey, text)) setName(text.text16());
    int32 type = 0;
    if (attributes.getInt(kStorageTypeKey, type)) storageType = type;
    if (attributes.getString(kBankIdKey, text)) bankIdText = text;
    // The old list belongs to the old bank ID. Clearing both the pointer and the flag makes
    // `makeSubBanks` look the list up again.
    if (list) list->releaseList();
    list = nullptr;
    listLookedUp = false;
    makeSubBanks();
    return true;
}

// `load` reads these four fields in the same order, so a change to one method needs the same
// change in the other.
bool PHostPresets::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(0) || !name.writeToArchive(archive) ||
        !stream->writeInt32(storageType) || !bankIdText.writeToArchive(archive))
        return false;
    return archive.checkStream() == 0;
}

bool PHostPresets::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 version = 0;
    // Versions 0 to 100 pass; 101 or a negative number is refused before any member is touched.
    if (!stream || !stream->readInt32(version) || version < 0 || version > kMaxVersion) {
        archive.checkStream();
        return false;
    }
    // Read into locals first, so that a cut record leaves the bank as it was.
    String loadedName;
    String loadedId;
    int32 type = -1;
    if (!loadedName.readFromArchive(archive)) {
        archive.checkStream();
        return false;
    }
    if (!stream->readInt32(type)) type = -1;
    if (!loadedId.readFromArchive(archive)) {
        archive.checkStream();
        return false;
    }
    setName(loadedName.text16());
    storageType = type;
    bankIdText = loadedId;
    if (list) list->releaseList();
    list = nullptr;
    listLookedUp = false;
    makeSubBanks();
    return true;
}

int32 PHostPresets::countPresets() {
    FPresetList* own = getPresetList();
    return own ? own->countPresets(false) : 0;
}

String PHostPresets::getPresetName(int32 index) {
    FPresetList* own = getPresetList();
    const char16* text = own ? own->getPresetName(index) : nullptr;
    String out;
    if (text) out.assign(text);
    return out;
}

FAttributes* PHostPresets::getPresetData(int32 index) {
    FPresetList* own = getPresetList();
    if (!own || index < 0 || index >= own->countPresets(false)) return nullptr;
    CmObject* object = own->getPresetObject(index);
    if (!object) return nullptr;
    // A folder list reads a new object for the caller; the others lend theirs.
    if (own->getStorageKind() != FPresetList::kFolder) object->addRef();
    // Whichever kind of list it came from, the object now carries one reference for the caller, so
    // the release on a wrong type is balanced.
    if (!object->isTypeOf("FAttributes", true)) {
        object->release();
        return nullptr;
    }
    return static_cast<FAttributes*>(object);
}

bool PHostPresets::applyPreset(CmObject* data, PDeviceNode* node) {
    if (!data || !data->isTypeOf("FAttributes", true)) return false;
    auto* attributes = static_cast<FAttributes*>(data);
    // The hooks get -1 because only the data is known here, not its index. Both run even when the
    // snapshot fails, and the result is true only if all three steps succeed.
    const bool before = beforeRecall(-1, node, data);
    const bool applied = node && node->applySnapshot(attributes);
    const bool after = afterRecall(-1, node, data);
    return before && applied && after;
}

bool PHostPresets::recallPreset(int32 index, PDeviceNode* node) {
    if (!node) return false;
    FAttributes* data = getPresetData(index);
    if (!data) return false;
    const bool applied = applyPreset(data, node);
    data->release();
    if (!applied) return false;
    return PPresetBank::recallPreset(index, node);
}

CmObject* PHostPresets::createPresetData(CmObject* object) {
    if (!object) return nullptr;
    if (object->isTypeOf("PDeviceNode", true)) {
        auto* preset = new FAttribPreset;
        if (!static_cast<PDeviceNode*>(object)->storeSnapshot(preset, nullptr, 0)) {
            preset->release();
            return nullptr;
        }
        return preset;
    }
    if (object->isTypeOf("FAttributes", true)) {
        object->addRef();
        return object;
    }
    return nullptr;
}

CmObject* PHostPresets::DataHook::getPresetData(FObject* target) {
    CmObject* object = target ? castToCmObject(target) : nullptr;
    return createPresetData(object);
}

bool PHostPresets::NameSource::provideName(CmObject*, String& out) {
    // The flag tells an empty name that was given from no name at all. It is false outside a
    // running store.
    if (!owner->hasPendingName) return false;
    out = owner->pendingName;
    return true;
}

bool PHostPresets::storePreset(CmObject* object, const char16* text) {
    FPresetList* own = object ? getPresetList() : nullptr;
    if (!own) return false;
    auto* value = new UPresetListValue(object, own, &dataHook, 0);
    hasPendingName = text != nullptr;
    pendingName.assign(text ? text : u"");
    if (text) value->setNameSource(&nameSource);
    // The pending name holds for this call alone: set before it and cleared after it, so that a
    // later store without a name cannot pick up an old one.
    value->storePreset(nullptr);
    hasPendingName = false;
    pendingName.assign(u"");
    value->release();
    return true;
}

// A failed removal stops the store. The replacement is stored as a new preset, so its index need
// not be the old one.
bool PHostPresets::replacePreset(int32 index, CmObject* object, const char16* text) {
    return removePreset(index) && storePreset(object, text);
}

bool PHostPresets::removePreset(int32 index) {
    FPresetList* own = getPresetList();
    return own && own->removePreset(index);
}

int32 PHostPresets::indexOfPreset(FAttributes* data) {
    if (!data) return -1;
    FMemoryStream wanted;
    if (!archiveBytes(data, wanted)) return -1;
    const int32 count = countPresets();
    // Presets that cannot be read, or are of another type, are skipped without ending the search.
    // The size check comes before `memcmp` so that the comparison stays inside both buffers.
    for (int32 i = 0; i < count; ++i) {
        FAttributes* preset = getPresetData(i);
        if (!preset) continue;
        FMemoryStream bytes;
        const bool written = archiveBytes(preset, bytes);
        preset->release();
        if (written && bytes.getSize() == wanted.getSize() &&
            std::memcmp(bytes.getData(), wanted.getData(), size_t(wanted.getSize())) == 0)
            return i;
    }
    return -1;
}

PPresetBank* PHostPresets::createSubBank(const char16* text) {
    FPresetList* own = getPresetList();
    FPresetList* sub = own && text ? own->addSubList(text) : nullptr;
    if (!sub) return nullptr;
    auto* bank = new PHostPresets;
    bank->storageType = storageType;
    bank->bankIdText = bankIdText;
    bank->setName(sub->getName().text16());
    bank->setPresetList(sub);
    addChild(bank);
    bank->makeSubBanks();
    return bank;
}
