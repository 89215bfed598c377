/*
 * Provides the newer power-scheme set on top of a latency device: schemes live in memory, and the
 * effect on the system is one descriptor kept open after a zero latency was written to it.
 * Activating a scheme whose idle-disable AC value is 1 opens that descriptor; activating another
 * scheme, unloading or destruction closes it. Value writes are only stored, so a change to the
 * active scheme needs a new activation.
 */
#include "sequencer/foundation/modules/pmqospowerbackend.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Bounds on what callers store: schemes and settings per scheme.
constexpr size_t kMaxQosSchemes = 256;
constexpr size_t kMaxSettings = 256;
constexpr uint32 kMaxQosNameBytes = 1024;

} // namespace

const char16 PmQosPowerBackend::kUserSchemeName[] = u"User Power State";

PmQosPowerBackend::PmQosPowerBackend(const char8* path) : devicePath(path ? path : "") {
    // Stays at index 0, since powerDeleteScheme refuses it; it starts without settings, so
    // activating it then releases the latency.
    schemes.push_back(Scheme{kUserScheme, kUserSchemeName, {}});
}

PmQosPowerBackend::~PmQosPowerBackend() {
    releaseLatency();
}

// Opens the device only to learn whether it can be written; nothing is held until a scheme asks
// for it.
bool PmQosPowerBackend::load() {
    const int fd = ::open(devicePath.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void PmQosPowerBackend::unload() {
    releaseLatency();
}

// Relies on the enum order: the newer set runs from kPowerEnumerate up to kCount.
bool PmQosPowerBackend::offers(PowerOperation op) const {
    return uint32(op) >= uint32(PowerOperation::kPowerEnumerate) && op < PowerOperation::kCount;
}

// The result points into schemes, so it must not be used after a scheme is added or erased.
PmQosPowerBackend::Scheme* PmQosPowerBackend::find(const TUID& id) {
    for (Scheme& scheme : schemes)
        if (scheme.id == id) return &scheme;
    return nullptr;
}

// Only the exact value 1 counts; a scheme without the setting leaves idle states on.
bool PmQosPowerBackend::disablesIdle(const Scheme& scheme) const {
    // The mains (AC) value decides: this backend does not tell mains from battery.
    for (const Setting& item : scheme.settings)
        if (item.subgroup == kPowerProcessorSubgroup && item.setting == kPowerProcessorIdleDisable)
            return item.acValue == 1;
    return false;
}

bool PmQosPowerBackend::holdLatency() {
    // Activating a second such scheme keeps the descriptor already open.
    if (latencyFd >= 0) return true;
    const int fd = ::open(devicePath.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const int32 latency = 0;
    ssize_t written;
    // A signal can interrupt the write before anything is sent, so that case is tried again.
    do {
        written = ::write(fd, &latency, sizeof latency);
    } while (written < 0 && errno == EINTR);
    if (written != ssize_t(sizeof latency)) {
        ::close(fd);
        return false;
    }
    // The latency request lasts only while the descriptor is open, so it is kept instead of
    // closed.
    latencyFd = fd;
    return true;
}

void PmQosPowerBackend::releaseLatency() {
    if (latencyFd < 0) return;
    ::close(latencyFd);
    latencyFd = -1;
}

uint32 PmQosPowerBackend::powerEnumerate(uint32 index, TUID& scheme) {
    if (index >= schemes.size()) return kPowerNoMoreItems;
    scheme = schemes[index].id;
    return kPowerSuccess;
}

uint32 PmQosPowerBackend::powerGetActiveScheme(TUID& scheme) {
    scheme = active;
    return kPowerSuccess;
}

uint32 PmQosPowerBackend::powerSetActiveScheme(const TUID& id) {
    const Scheme* scheme = find(id);
    if (!scheme) return kPowerNotFound;
    if (disablesIdle(*scheme)) {
        // Returning before active changes keeps the previous scheme active when the device
        // refuses.
        if (!holdLatency()) return kPowerAccessDenied;
    } else {
        releaseLatency();
    }
    active = id;
    return kPowerSuccess;
}

uint32 PmQosPowerBackend::powerDuplicateScheme(const TUID& source, TUID& copy) {
    const Scheme* original = find(source);
    if (!original) return kPowerNotFound;
    if (schemes.size() >= kMaxQosSchemes) return kPowerAccessDenied;
    // Copied with its name and settings before push_back, which may move the element original
    // points to.
    Scheme scheme = *original;
    // Ids of copies are counted from a base of their own, never the user's scheme id.
    scheme.id = makeTUID(0x3A1C5E08, 0x6B2D4F18, 0x9E04C7A2, nextId++);
    copy = scheme.id;
    schemes.push_back(std::move(scheme));
    return kPowerSuccess;
}

uint32 PmQosPowerBackend::powerDeleteScheme(const TUID& id) {
    // The user's state and the active scheme stay.
    if (id == kUserScheme || id == active) return find(id) ? kPowerAccessDenied : kPowerNotFound;
    for (auto it = schemes.begin(); it != schemes.end(); ++it) {
        if (it->id == id) {
            schemes.erase(it);
            return kPowerSuccess;
        }
    }
    return kPowerNotFound;
}

uint32 PmQosPowerBackend::powerReadFriendlyName(const TUID& id, char16* buffer, uint32& sizeInBytes) {
    const Scheme* scheme = find(id);
    if (!scheme) return kPowerNotFound;
    // In bytes with the NUL: "User Power State" has 16 units, so 17 * 2 = 34.
    const uint32 needed = uint32((scheme->name.size() + 1) * sizeof(char16));
    if (!buffer) {
        sizeInBytes = needed;
        return kPowerSuccess;
    }
    if (sizeInBytes < needed) {
        sizeInBytes = needed;
        return kPowerMoreData;
    }
    // copy adds no terminator, hence the next line.
    scheme->name.copy(buffer, scheme->name.size());
    buffer[scheme->name.size()] = u'\0';
    sizeInBytes = needed;
    return kPowerSuccess;
}

uint32 PmQosPowerBackend::powerWriteFriendlyName(const TUID& id, const char16* name, uint32 sizeInBytes) {
    Scheme* scheme = find(id);
    if (!scheme) return kPowerNotFound;
    if (!name || sizeInBytes > kMaxQosNameBytes) return kPowerAccessDenied;
    std::u16string text(name, sizeInBytes / sizeof(char16));
    // Cuts at the first NUL, which the given size may include: u"Abc" passed as 8 bytes gives 4
    // units, cut to 3.
    text.resize(std::u16string_view(text.c_str()).size());
    scheme->name = std::move(text);
    return kPowerSuccess;
}

uint32 PmQosPowerBackend::writeValue(const TUID& id, const TUID& subgroup, const TUID& setting, uint32 value,
                                     bool ac) {
    Scheme* scheme = find(id);
    if (!scheme) return kPowerNotFound;
    Setting* entry = nullptr;
    for (Setting& item : scheme->settings)
        if (item.subgroup == subgroup && item.setting == setting) entry = &item;
    if (!entry) {
        // The limit stops new pairs only; existing ones can still be changed.
        if (scheme->settings.size() >= kMaxSettings) return kPowerAccessDenied;
        // Both values start at 0, so the one not written here reads as 0.
        scheme->settings.push_back(Setting{subgroup, setting, 0, 0});
        entry = &scheme->settings.back();
    }
    // Stored only: a scheme's settings take effect when it is activated.
    (ac ? entry->acValue : entry->dcValue) = value;
    return kPowerSuccess;
}

uint32 PmQosPowerBackend::powerWriteACValueIndex(const TUID& scheme, const TUID& subgroup,
                                                 const TUID& setting, uint32 value) {
    return writeValue(scheme, subgroup, setting, value, true);
}

uint32 PmQosPowerBackend::powerWriteDCValueIndex(const TUID& scheme, const TUID& subgroup,
                                                 const TUID& setting, uint32 value) {
    return writeValue(scheme, subgroup, setting, value, false);
}
