// Registry backups put back from a forged store (`FRegistryBackup::restore`): the input is the
// XML store file of the current user's root. Every value under the backup's key is restored
// (whatever type and bytes its backup holds, the no-value marker and texts included), then a
// value is backed up and written once more and put back, and the entry over it is applied and
// restored.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fregistry.h"
#include "sequencer/foundation/settings/fregistryentry.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/registryfuzzstore.h"

namespace {

constexpr int32 kBackupRoot = kRegCurrentUser;
// A bound on the values put back, so that a store of many values stays fast.
constexpr int32 kMaxRestored = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::writeRegistryStore(kBackupRoot, data, size)) return 0;

    FRegistry& registry = FRegistry::instance();
    FRegistryBackup backup(u"Fuzz.bak");
    const FNPath key(u"Software\\Tolvane\\Fuzz", FPath::kFolder);
    const int32 values = registry.countEntries(kBackupRoot, key, true);
    for (int32 i = 0; i < values && i < kMaxRestored; ++i) {
        FNPath value;
        if (!registry.enumerate(value, kBackupRoot, key, i, true)) continue;
        backup.restore(kBackupRoot, value);
    }
    // A value of the store backed up, written and put back again.
    FNPath first;
    if (values > 0 && registry.enumerate(first, kBackupRoot, key, 0, true)) {
        if (backup.backupAndWrite(kBackupRoot, first, u"fuzz")) backup.restore(kBackupRoot, first);
    }
    FRegistryEntry entry(kBackupRoot, new FNPath(u"Software\\Tolvane\\Fuzz\\Value", FPath::kFile), u"fuzz");
    if (entry.apply(&backup)) {
        if (!entry.isApplied()) fuzz::fail("an applied entry is not set");
        entry.restore(&backup);
    }
    return 0;
}
