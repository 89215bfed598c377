#include "sequencer/ui/skin/fskinmanager.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/win/app/substitutetext.h"
#include "sequencer/win/uapplication.h"

namespace {

FSkinManager* currentSkinManager = nullptr;

FTranslatedString kSkinsMenuTitle = {WideLiteralCache::instance()->wideString("Skins"), nullptr};
FTranslatedString kPackValidationFailed = {UIWizard::kValidationFailed, nullptr};
FTranslatedString kNotForThisApplication = {
    WideLiteralCache::instance()->wideString("'%s' is no valid skin file for this application!"), nullptr};

// How many folders above the program folder are searched for "skins".
constexpr int32 kFoldersAbove = 3;

bool isSkinFolderPath(const FNPath& path) {
    return path.isFolder() || path.isFolderVariant();
}

bool skinPathExists(const FNPath& path) {
    FNPath probe(path);
    return FNFileSystem::instance()->exists(&probe);
}

// The folder whose entries are scanned, or false when there is none.
bool findSkinsFolder(FNPath& out) {
    FNPath folder(FSkinManager::kSkinsFolder, FNPath::kProgramFolder, FPath::kFolder);
    if (skinPathExists(folder)) {
        out.assign(folder);
        return true;
    }
    // "skins" in the parent, grandparent and great-grandparent of the program folder: the
    // "Skins" path goes up to the program folder's parent first.
    for (int32 i = 0; i < kFoldersAbove; ++i) {
        folder.goToParent();
        folder.goToParent();
        if (folder.isRoot()) return false;
        folder.append(FSkinManager::kSkinsFolderAbove, FPath::kFolder);
        if (skinPathExists(folder)) {
            out.assign(folder);
            return true;
        }
    }
    return false;
}

} // namespace

const FFileType& FSkinManager::xmlFileType() {
    static const FFileType type(u"XML File", nullptr, u"xml", nullptr, u"text/xml");
    return type;
}

FSkinPack::FSkinPack(const FNPath& path) : path(new FNPath(path)) {}

FSkinPack::~FSkinPack() {
    if (path) path->release();
    if (preview) preview->release();
}

bool FSkinPack::isEqual(const CmObject* other) const {
    const FSkinPack* pack = dynamic_cast<const FSkinPack*>(other);
    if (!pack) return CmObject::isEqual(other);
    return path && pack->path && path->isEqual(pack->path);
}

void FSkinPack::readAttributes(const UIDescription& description) {
    description.getHeaderText(FSkinManager::kSkinNameProperty, skinName);
    description.getHeaderText(FSkinManager::kAuthorProperty, author);
    description.getHeaderText(FSkinManager::kContactProperty, contact);
    description.getHeaderText(FSkinManager::kCommentProperty, comment);
    UBitmap* bitmap = description.getPreviewBitmap();
    if (bitmap) bitmap->addRef();
    if (preview) preview->release();
    preview = bitmap;
}

String FSkinPack::getDisplayName() const {
    String name(skinName);
    name.append(u" - ");
    if (path) name.append(path->getName());
    return name;
}

FSkinManager::FSkinManager() : packs(new CmArray(10, 10)), defaultSkinPath(new FNPath(FPath::kFile)) {
    packs->setOwnership(CmContainer::kOwning);
    currentSkinManager = this;
}

FSkinManager::~FSkinManager() {
    currentPack = nullptr;
    delete packs;
    defaultSkinPath->release();
    if (currentSkinManager == this) currentSkinManager = nullptr;
}

FSkinManager* FSkinManager::instance() {
    return currentSkinManager;
}

FSkinPack* FSkinManager::findEqual(const FSkinPack& pack) const {
    for (int32 i = 0; i < packs->count(); ++i) {
        FSkinPack* listed = static_cast<FSkinPack*>(packs->at(i));
        if (listed && listed->isEqual(&pack)) return listed;
    }
    return nullptr;
}

bool FSkinManager::addPack(const FNPath& path) {
    FSkinPack* pack = new FSkinPack(path);
    if (findEqual(*pack)) {
        pack->release();
        return true;
    }
    if (!validate(*pack, false)) {
        pack->release();
        return false;
    }
    packs->add(pack);
    return true;
}

bool FSkinManager::validatePath(const FNPath& path, bool verbose) {
    FSkinPack probe(path);
    return validate(probe, verbose);
}

bool FSkinManager::validate(FSkinPack& pack, bool verbose) {
    const FNPath* path = FNPath::fromUnknown(static_cast<FObject*>(pack.getPath()));
    if (!path) return false;
    // The skin loader reads packs the same way: a file system over the pack and the path of its
    // description in it.
    FPath descriptionPath(u"", FPath::kFile);
    FVFileSystem* files = UIWizard::instance()->openSkinFileSystem(*path, descriptionPath, nullptr);
    if (!files) return false;
    FStream* stream = files->openStream(&descriptionPath, 1, nullptr);
    if (!stream) {
        files->release();
        return false;
    }

    // The header alone: whatever the other sections hold does not count here.
    UIDescription* description = nullptr;
    {
        UIDescriptionReader reader(stream, nullptr);
        reader.setSectionMask(UIDescriptionReader::kHeaderSection);
        if (reader.parse(nullptr)) {
            description = reader.takeDescription(false);
        } else if (verbose) {
            String text(FTranslatedString::get(kPackValidationFailed));
            text.append(reader.getErrorText());
            text.append(u"\n");
            String line;
            reader.formatLine(line);
            text.append(line);
            UAlertController::alert(text.text16(), UAlertController::kWarning, nullptr);
        }
    }
    files->closeStream(stream);
    if (!description) {
        files->release();
        return false;
    }

    description->setSource(files, &descriptionPath);
    bool result = true;
    String application;
    if (description->getHeaderText(kApplicationProperty, application)) {
        const UApplication* running = UApplication::instance();
        const String name(running ? running->getName() : String());
        result = application.contains(name, String::kCaseInsensitive);
    }
    pack.readAttributes(*description);
    description->release();

    if (verbose && !result)
        UAlertController::alert(
            substituteText(FTranslatedString::get(kNotForThisApplication), path->getName()).text16(),
            UAlertController::kWarning, nullptr);
    files->release();
    return result;
}

bool FSkinManager::contains(const FNPath& path) const {
    FSkinPack probe(path);
    return findEqual(probe) != nullptr;
}

int32 FSkinManager::countPacks() const {
    return packs->count();
}

FSkinPack* FSkinManager::getPack(int32 index) const {
    if (index < 0 || index >= packs->count()) return nullptr;
    return static_cast<FSkinPack*>(packs->at(index));
}

void FSkinManager::setCurrentPack(const FNPath& path, UIDescription* description) {
    FSkinPack* pack = new FSkinPack(path);
    if (description) pack->readAttributes(*description);
    if (FSkinPack* listed = findEqual(*pack)) {
        pack->release();
        currentPack = listed;
        return;
    }
    packs->add(pack);
    currentPack = pack;
}

void FSkinManager::setDefaultSkinPath(const FNPath& path) {
    defaultSkinPath->assign(path);
}

bool FSkinManager::isSkinCandidate(const FNPath& path) const {
    if (isSkinFolderPath(path)) {
        FNPath description(kSkinFileName, path, FPath::kFile);
        return FNFileSystem::instance()->fileExists(&description);
    }
    String extension;
    if (!path.getExtension(extension)) return false;
    const FFileType probe(nullptr, nullptr, extension.text16());
    return probe.matches(xmlFileType()) || probe.matches(resourceFileType());
}

int32 FSkinManager::scan(const char16* defaultName) {
    const String wanted(defaultName ? defaultName : u"");
    defaultSkinPath->setName(wanted.text16());
    FNPath folder(FPath::kFolder);
    if (!findSkinsFolder(folder)) return countPacks();

    FNFileIterator iterator(&folder, 1, false);
    while (FPath* found = iterator.next()) {
        FNPath* entry = FNPath::fromUnknown(static_cast<FObject*>(found));
        if (!entry || !isSkinCandidate(*entry)) continue;
        String name;
        entry->getNameWithoutExtension(name, false);
        FNPath packPath(*entry);
        if (isSkinFolderPath(*entry)) packPath.append(kSkinFileName, FPath::kFile);
        if (name == wanted) defaultSkinPath->assign(packPath);

        FSkinPack* pack = new FSkinPack(packPath);
        if (findEqual(*pack) || !validate(*pack, false)) {
            pack->release();
            continue;
        }
        packs->add(pack);
    }
    return countPacks();
}

UStringListValue* FSkinManager::buildMenu() const {
    auto* value = new UStringListValue;
    int32 current = -1;
    for (int32 i = 0; i < countPacks(); ++i) {
        FSkinPack* pack = getPack(i);
        value->append(pack->getDisplayName().text16());
        if (pack == currentPack) current = i;
    }
    if (current >= 0) value->setValue(current);
    return value;
}

UMenuItem* FSkinManager::newSkinMenuItem(FObject* target) const {
    UStringListValue* value = buildMenu();
    auto* menu = new UMenu(String(FTranslatedString::get(kSkinsMenuTitle)));
    for (int32 i = 0; i < value->countStrings(); ++i) {
        UMenuItem* item = menu->addItem(String(value->getString(i)), i, target);
        if (item && currentPack && i == value->getValue()) item->setChecked(true);
    }
    value->release();
    return menu;
}

int32 FSkinManager::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UMenuItem::kSelectMessage)) {
        const int64 index = message->getInt(UMenuItem::kTagAttribute);
        FSkinPack* pack = index >= 0 && index < countPacks() ? getPack(static_cast<int32>(index)) : nullptr;
        const FNPath* path = pack ? FNPath::fromUnknown(static_cast<FObject*>(pack->getPath())) : nullptr;
        if (pack) {
            auto* load = new FMessage(kLoadSkinMessage);
            if (path) load->setObject(kPathAttribute, new FNPath(*path), 1);
            if (FMessenger* messenger = FMessenger::instance())
                messenger->postMessage(this, load);
            else
                load->release();
        }
        return 1;
    }
    if (message->isMessage(kLoadSkinMessage)) {
        const FNPath* path = FNPath::fromUnknown(message->getUnknown(kPathAttribute));
        if (path)
            if (UApplication* application = UApplication::instance()) {
                const FNPath chosen(*path);
                application->loadSkin(chosen, true);
            }
        return 0;
    }
    return CmObject::handleMessage(message);
}
