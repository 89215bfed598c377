// The application's skin choice: loading a skin through the skin loader and the skin manager,
// and finding the skin to load at start-up.
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/skin/fskinmanager.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/graphics/colors/ucolorgrouphandler.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/win/app/substitutetext.h"
#include "sequencer/win/uapplication.h"

#include <vector>

namespace {

FTranslatedString kSkinNotFound = {WideLiteralCache::instance()->wideString("Skin file '%s' not found!"),
                                   nullptr};
FTranslatedString kNotASkinForThisApplication = {
    WideLiteralCache::instance()->wideString("'%s' is not a valid skin file for this application!"), nullptr};
FTranslatedString kSkinParsingFailed = {WideLiteralCache::instance()->wideString("Skin parsing failed"),
                                        nullptr};
FTranslatedString kContext = {WideLiteralCache::instance()->wideString("Context:"), nullptr};

void showError(const String& text) {
    UAlertController::alert(text.text16(), UAlertController::kWarning, nullptr);
}

bool fileExists(const FNPath& path) {
    // The file system takes a non-const pointer, so it gets a copy.
    FNPath probe(path);
    return FNFileSystem::instance()->fileExists(&probe);
}

// The path recorded as the last skin, or null.
const FNPath* lastSkinPath() {
    // Null covers both a missing pool and a key with nothing stored under it.
    FDefaultPool* pool = FDefaultPool::instance();
    FUnknown* stored =
        pool ? pool->getObject(UApplication::kDefaultsGroup, UApplication::kLastSkinKey) : nullptr;
    return stored ? FNPath::fromUnknown(stored) : nullptr;
}

} // namespace

// Checks the file, then its standing with the skin manager, then has the wizard load it; a failure
// in one of these steps returns before anything is applied or recorded.
bool UApplication::loadSkin(const FNPath& path, bool showErrors) {
    UIWizard* wizard = UIWizard::instance();
    wizard->prepare();
    if (!fileExists(path)) {
        if (showErrors) {
            String full;
            path.getFullPath(full);
            showError(substituteText(FTranslatedString::get(kSkinNotFound), full));
        }
        return false;
    }
    // Without a skin manager both checks are skipped and the wizard alone decides.
    if (FSkinManager* manager = FSkinManager::instance()) {
        // validatePath is handed showErrors itself, so no alert is added here when it refuses.
        if (!manager->validatePath(path, showErrors)) return false;
        if (!manager->contains(path)) {
            if (showErrors)
                showError(
                    substituteText(FTranslatedString::get(kNotASkinForThisApplication), path.getName()));
            return false;
        }
    }
    if (!wizard->loadSkin(path)) {
        if (showErrors) {
            String text(FTranslatedString::get(kSkinParsingFailed));
            // An empty error or context is left out together with its separator, so no lone colon
            // or "Context:" label appears.
            if (!wizard->getErrorText().isEmpty()) {
                text.append(u": ");
                text.append(wizard->getErrorText());
            }
            if (!wizard->getContextText().isEmpty()) {
                text.append(u"\n");
                text.append(FTranslatedString::get(kContext));
                text.append(u" ");
                text.append(wizard->getContextText());
            }
            showError(text);
        }
        return false;
    }
    // The order matters: the skin is applied first, the colour deltas then work on its colours,
    // and finish comes after both.
    wizard->apply();
    // The user's colour-group deltas recolour the new skin's grouped colours and bitmaps.
    ColorTransformApplier(wizard, UColorGroupHandler::instance()).apply();
    wizard->finish();
    if (!canRecordSkin()) return false;
    if (FSkinManager* manager = FSkinManager::instance())
        manager->setCurrentPack(path, wizard->getDescription());
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->setObject(UApplication::kDefaultsGroup, UApplication::kLastSkinKey,
                        static_cast<FObject*>(new FNPath(path)));
    return true;
}

// Tries the recorded skin, then the manager's default, then its first pack, and stops at the first
// for which loadSkin answers true. Without a manager there are no candidates at all.
bool UApplication::loadLastSkin(bool showErrors) {
    FSkinManager* manager = FSkinManager::instance();
    if (!manager) return false;
    // Each candidate is tried once, also when two of them name the same file.
    std::vector<FNPath> tried;
    // A linear search is enough: the list holds at most two paths.
    auto wasTried = [&tried](const FNPath& path) {
        for (const FNPath& t : tried)
            if (t.isEqual(&path)) return true;
        return false;
    };

    if (const FNPath* stored = lastSkinPath(); stored && manager->contains(*stored)) {
        // A copy: loading records a new last skin, which replaces the stored object.
        const FNPath last(*stored);
        // A recorded file that has since gone is passed over without an alert, because the
        // existence check comes before loadSkin.
        if (fileExists(last) && loadSkin(last, showErrors)) return true;
        // If the default skin is the same file, the next step finds it here and skips it instead
        // of failing a second time.
        tried.push_back(last);
    }
    const FNPath defaultSkin(manager->getDefaultSkinPath());
    // An empty name means there is no default to try.
    if (!defaultSkin.getName().isEmpty() && !wasTried(defaultSkin)) {
        if (loadSkin(defaultSkin, showErrors)) return true;
        tried.push_back(defaultSkin);
    }
    if (FSkinPack* first = manager->getPack(0)) {
        const FNPath* path = FNPath::fromUnknown(static_cast<FObject*>(first->getPath()));
        if (path && !wasTried(*path)) {
            // Loading hands the path on to the manager's setCurrentPack, so it works on a copy and
            // not on the pack's own object.
            const FNPath firstSkin(*path);
            if (loadSkin(firstSkin, showErrors)) return true;
        }
    }
    return false;
}
