#include "sequencer/ui/skin/uiwizard.h"

#include "sequencer/foundation/compression/fcompressionstream.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/skin/uskinlistener.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// The global skin manager (instance) and the current one.
UIWizard* theWizard = nullptr;
UIWizard* theCurrent = nullptr;

// A colour made by name (UColor's name constructor) is first looked up in the current skin.
bool wizardNamedColor(const char8* name, UColor& out) {
    return theWizard && theWizard->getDescription()->findColor(name, out);
}

// The loader that is current decides whether names reach a skin: installed with a loader,
// removed when there is none, so no lookup outlives it.
void followWizard() {
    UColor::setNamedColorLookup(theWizard ? &wizardNamedColor : nullptr);
}

// Skin listeners of a loader that went while they live: the next current loader takes them.
// Never destroyed: listeners that end while the process exits still take themselves out.
std::vector<USkinListener*>& waitingSkinListeners() {
    static auto* waiting = new std::vector<USkinListener*>;
    return *waiting;
}

// Moves listeners to the front of into, before those registered there already.
void handOverSkinListeners(std::vector<USkinListener*>& from, std::vector<USkinListener*>& into) {
    into.insert(into.begin(), from.begin(), from.end());
    from.clear();
}
} // namespace

UIWizard::UIWizard() {
    if (!theCurrent) theCurrent = this;
}

UIWizard::~UIWizard() {
    if (theCurrent == this) theCurrent = nullptr;
    if (theWizard == this) {
        theWizard = nullptr;
        followWizard();
        handOverSkinListeners(skinListeners, waitingSkinListeners());
    }
    // The listeners are not told: they unregister from whichever loader is current then.
    skinListeners.clear();
    while (!variables.empty()) popVariable();
    if (description) description->release();
}

UIWizard* UIWizard::instance() {
    if (!theWizard) {
        theWizard = new UIWizard;
        followWizard();
        handOverSkinListeners(waitingSkinListeners(), theWizard->skinListeners);
    }
    return theWizard;
}

UIWizard* UIWizard::current() {
    return theCurrent ? theCurrent : theWizard;
}

UIWizard* UIWizard::setCurrent(UIWizard* wizard) {
    UIWizard* previous = theCurrent;
    theCurrent = wizard;
    return previous;
}

void UIWizard::setInstance(UIWizard* wizard) {
    UIWizard* previous = theWizard;
    theWizard = wizard;
    followWizard();
    if (previous == wizard) return;
    if (!theCurrent || theCurrent == previous) theCurrent = wizard;
    // The listeners follow the skin, not one loader: the new loader tells them from now on, and
    // without one they wait for the next.
    if (previous) handOverSkinListeners(previous->skinListeners, waitingSkinListeners());
    if (wizard) handOverSkinListeners(waitingSkinListeners(), wizard->skinListeners);
    if (!previous) return;
    // So do the skin conditions the application defined before the loader was replaced.
    if (wizard)
        for (const std::string& name : previous->conditions) wizard->addCondition(name.c_str());
    previous->release();
}

void UIWizard::destroyInstance() {
    UIWizard* wizard = theWizard;
    theWizard = nullptr;
    followWizard();
    if (!wizard) return;
    if (theCurrent == wizard) theCurrent = nullptr;
    handOverSkinListeners(wizard->skinListeners, waitingSkinListeners());
    wizard->release();
}

UIDescription* UIWizard::getDescription() {
    if (!description) description = new UIDescription;
    return description;
}

void UIWizard::setDescription(UIDescription* loaded) {
    if (loaded == description) return;
    if (loaded) loaded->addRef();
    UIDescription* previous = description;
    description = loaded;
    if (previous) previous->release();
    if (!loaded) return;
    loaded->loadPresets();
    loaded->runOnLoad();
    loaded->registerCursors();
}

namespace {

// Whether the element's "condition" holds: a condition expression (see evaluateCondition); a
// "!" in front negates the whole of it.
bool placedConditionHolds(UIWizard& wizard, const UIViewElement& element, IController* controller) {
    std::string condition = element.getPropertyText("condition");
    if (condition.empty()) return true;
    bool negate = false;
    if (condition[0] == '!') {
        negate = true;
        condition.erase(0, 1);
    }
    return wizard.evaluateCondition(condition.c_str(), controller) != negate;
}

} // namespace

UView* UIWizard::buildElement(const UIViewElement& element, IController* controller, int32 depth) {
    if (!placedConditionHolds(*this, element, controller)) return nullptr;

    // A "controller" property binds the element and its children to that sub-controller.
    IController* own = nullptr;
    const std::string subName = element.getPropertyText("controller");
    if (!subName.empty()) {
        own = findChildController(controller, subName.c_str());
        if (!own) return nullptr;
        controller = own;
    }

    auto& editable = const_cast<UIViewElement&>(element);
    const std::string name = element.getName().text8();
    UView* view = nullptr;
    if (controller && !name.empty()) {
        view = controller->createView(name.c_str(), &editable);
        // A view the controller made itself goes by the element's name when it has none, so
        // that it can be found by name like the views the skin's classes make.
        if (view && view->getName().isEmpty() && !view->isTypeOf("ULabel"))
            view->setName(element.getName().text16());
    }
    if (!view) {
        const std::string placed = element.getPropertyText("template");
        if (!placed.empty()) {
            // Templates placing templates nest at most this deep, so that one placing itself,
            // directly or through others, ends instead of exhausting the stack.
            if (depth < kMaxTemplateDepth)
                if (UIViewElement* found = description ? description->findTemplate(placed.c_str()) : nullptr)
                    view = buildPlaced(*found, &element, controller, depth + 1);
        } else if (UIViewClasses::Factory factory = UIViewClasses::find(element.getViewClass().c_str())) {
            std::string valueName = element.getPropertyText("value");
            if (valueName.empty()) valueName = name;
            UValue* value =
                controller && !valueName.empty() ? controller->findValue(valueName.c_str()) : nullptr;
            view = factory(element, value, controller);
            // A control bound to a value nobody publishes would work on a private value of its own
            // and do nothing: it is offered disabled.
            if (view && !value && view->isTypeOf("UControl", true)) view->setEnabled(false);
            if (view) {
                // A label's name is its text: it keeps the title it was made with.
                if (!name.empty() && view->getName().isEmpty() && !view->isTypeOf("ULabel"))
                    view->setName(element.getName().text16());
                if (element.getAttach()) view->setAttach(element.getAttach());
                if (const String* tooltip = element.findPropertyValue("tooltip"))
                    view->setTooltip(tooltip->text16());
            }
        }
    }
    if (view)
        for (int32 i = 0; i < element.countViews(); ++i)
            if (UView* child = buildElement(*element.getView(i), controller, depth)) {
                UView* added = controller ? controller->onViewCreated(child, element.getView(i)) : child;
                if (added != child) child->release();
                if (added && !view->addSubView(added)) added->release();
            }
    if (view && controller) controller->onViewBuilt(view, &editable);
    if (own) own->release();
    return view;
}

UView* UIWizard::buildPlaced(const UIViewElement& found, const UIViewElement* placeholder,
                             IController* controller, int32 depth) {
    UView* view = buildElement(found, controller, depth);
    if (!view || !placeholder) return view;
    // The placeholder decides where the view goes and how it follows its parent.
    const FRect& size = placeholder->getSizeRect();
    if (size.getWidth() > 0 && size.getHeight() > 0) view->setSize(URect(size), false);
    if (placeholder->getAttach()) view->setAttach(placeholder->getAttach());
    if (!placeholder->getName().isEmpty() && !view->isTypeOf("ULabel"))
        view->setName(placeholder->getName().text16());
    return view;
}

UView* UIWizard::createView(const char8* templateName, UIViewElement* element, IController* controller) {
    UIDescription* loaded = getDescription();
    UIViewElement* found = loaded && templateName ? loaded->findTemplate(templateName) : nullptr;
    if (!found) return nullptr;
    // A template read from a skin file is built by the view builder; one made in code as a
    // tree of classed view elements by the element builder below.
    if (found->getKind() != UIElement::kTemplate) return buildPlaced(*found, element, controller, 0);
    UView* view = buildTemplate(static_cast<UITemplateElement&>(*found), controller, nullptr);
    if (view && element) {
        const FRect& size = element->getSizeRect();
        if (size.getWidth() > 0 && size.getHeight() > 0) view->setSize(URect(size), false);
        if (element->getAttach()) view->setAttach(element->getAttach());
        if (!element->getName().isEmpty()) view->setName(element->getName().text16());
    }
    return view;
}

void UIWizard::addSkinListener(USkinListener* listener) {
    if (listener) skinListeners.push_back(listener);
}

void UIWizard::removeSkinListener(USkinListener* listener) {
    const auto found = std::find(skinListeners.begin(), skinListeners.end(), listener);
    if (found != skinListeners.end()) skinListeners.erase(found);
}

void UIWizard::forgetSkinListener(USkinListener* listener) {
    if (theWizard) theWizard->removeSkinListener(listener);
    std::vector<USkinListener*>& waiting = waitingSkinListeners();
    waiting.erase(std::remove(waiting.begin(), waiting.end(), listener), waiting.end());
}

void UIWizard::notifySkinListeners() {
    // A listener may unregister others or itself while it is told: walk a copy and skip those
    // that are gone.
    const std::vector<USkinListener*> told = skinListeners;
    for (USkinListener* listener : told)
        if (std::find(skinListeners.begin(), skinListeners.end(), listener) != skinListeners.end())
            listener->skinChanged();
    // The windows on the screen were drawn with the skin before: they are drawn again, so that
    // what draws with the skin's colours, fonts and bitmaps shows the new ones at once.
    if (UDesktop* desktop = UDesktop::instance())
        for (int32 i = 0; i < desktop->getWindowCount(); ++i)
            if (UWindow* window = desktop->getWindowAt(i)) window->invalidate();
}

void UIWizard::apply() {
    // A description handed over otherwise than by setDescription has its cursors registered
    // here too; its resources are built in advance.
    if (UIDescription* loaded = getDescription()) {
        loaded->registerCursors();
        loaded->preloadResources();
    }
}

void UIWizard::prepare() {
    errorText = String();
    errorContext = String();
}

void UIWizard::finish() {
    notifySkinListeners();
}

UScheme* UIWizard::findScheme(const char8* name) {
    if (!name || !*name) return nullptr;
    if (UScheme* scheme = USchemeClass::lookup(name)) return scheme;
    if (std::strcmp(name, "main") == 0) return UScheme::getDefaultScheme();
    if (std::strcmp(name, "dialog") == 0) return UScheme::getDialogScheme();
    return nullptr;
}

bool UIWizard::parseFrameStyle(const char8* keyword, int32& out) {
    struct Style {
        const char8* keyword;
        int32 type;
    };
    static const Style kStyles[] = {
        {"workarea", UScheme::kWorkArea},          {"dialogframe", UScheme::kDialogFrame},
        {"groupframe", UScheme::kGroupFrame},      {"toptab-inactive", UScheme::kTopTabInactive},
        {"separator", UScheme::kSeparator},        {"menuarrow", UScheme::kMenuArrow},
        {"solidrect", UScheme::kSolidRect},        {"solidroundrect", UScheme::kSolidRoundRect},
        {"framerect", UScheme::kFrameRect},        {"frameroundrect", UScheme::kFrameRoundRect},
        {"invisible", UScheme::kInvisible},        {"mousedowntrue", UScheme::kMouseDownTrue},
        {"wheelmovetrue", UScheme::kWheelMoveTrue}};
    if (!keyword) return false;
    for (const Style& style : kStyles)
        if (std::strcmp(style.keyword, keyword) == 0) {
            out = style.type;
            return true;
        }
    return false;
}

UView* UIWizard::createViewFromTemplate(const char8* templateName, IController* controller, UView* parent) {
    UView* view = createView(templateName, nullptr, controller);
    if (view && parent) {
        view->addRef(); // the parent takes this one; the caller keeps the first
        if (!parent->addSubView(view)) view->release();
    }
    return view;
}

UBitmap* UIWizard::findBitmap(const char8* name, int32 flags) const {
    return description ? description->findBitmap(name, flags) : nullptr;
}

int32 UIWizard::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(kReloadDescription)) return 0;
    reloadDescription();
    return 1;
}

void UIWizard::addCondition(const char8* name) {
    if (!name || isConditionDefined(name)) return;
    conditions.emplace_back(name);
}

void UIWizard::removeCondition(const char8* name) {
    if (!name) return;
    const auto found = std::find(conditions.begin(), conditions.end(), std::string(name));
    if (found != conditions.end()) conditions.erase(found);
}

bool UIWizard::isConditionDefined(const char8* name) const {
    if (!name) return false;
    if (std::strcmp(name, kBuiltInCondition) == 0) return true;
    return std::find(conditions.begin(), conditions.end(), std::string(name)) != conditions.end();
}

namespace {

bool isConditionSpace(char8 c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

bool UIWizard::evaluateCondition(const char8* expression, IController* controller) {
    enum class Operator { kNone, kAnd, kOr, kXor };
    bool result = false;
    bool negate = false;
    Operator pending = Operator::kNone;
    const std::string text = expression ? expression : "";
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isConditionSpace(text[at])) ++at;
        size_t end = at;
        while (end < text.size() && !isConditionSpace(text[end])) ++end;
        if (end == at) break;
        const std::string word = text.substr(at, end - at);
        at = end;
        if (word == "NOT") {
            negate = !negate;
            continue;
        }
        if (word == "AND" || word == "OR" || word == "XOR") {
            pending = word == "AND" ? Operator::kAnd : word == "OR" ? Operator::kOr : Operator::kXor;
            continue;
        }
        // The substitution buffer is reused by the next name: take a copy.
        const std::string name = substituteVariables(word.c_str(), false);
        bool value = controller && checkControllerCondition(name.c_str(), controller);
        if (!value) value = isConditionDefined(name.c_str());
        if (negate) value = !value;
        switch (pending) {
        case Operator::kNone:
            result = value;
            break;
        case Operator::kAnd:
            result = result && value;
            break;
        case Operator::kOr:
            result = result || value;
            break;
        case Operator::kXor:
            result = result != value;
            break;
        }
        negate = false;
        pending = Operator::kNone;
    }
    return result;
}

bool UIWizard::checkControllerCondition(const char8* name, IController* controller) const {
    if (!name || !controller) return false;
    if (!std::strchr(name, '/')) return controller->checkCondition(name);
    const std::vector<std::string> pieces = splitPieces(name, '/');
    IController* reached = controller;
    reached->addRef();
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        IController* child = findChildController(reached, pieces[i].c_str());
        reached->release();
        if (!child) return false;
        reached = child;
    }
    const bool holds = reached->checkCondition(pieces.back().c_str());
    reached->release();
    return holds;
}

std::string UIWizardVariable::getValueText() const {
    return isText ? text : std::to_string(number);
}

void UIWizard::pushVariable(UIWizardVariable* variable) {
    if (variable) variables.push_back(variable);
}

void UIWizard::popVariable() {
    if (variables.empty()) return;
    variables.back()->release();
    variables.pop_back();
}

UIWizardVariable* UIWizard::topVariable() const {
    return variables.empty() ? nullptr : variables.back();
}

const char8* UIWizard::substituteVariables(const char8* text, bool translate) {
    if (!text) return text;
    if (variables.empty()) return text;
    substitution = text;
    for (auto it = variables.rbegin(); it != variables.rend(); ++it) {
        const UIWizardVariable& variable = **it;
        const std::string& name = variable.getName();
        if (name.empty()) continue;
        std::string value = variable.getValueText();
        if (translate && variable.hasText()) {
            if (FTranslator* translator = FTranslator::instance()) {
                const String key(value.c_str());
                value = String(translator->translate(key.text16())).text8();
            }
        }
        size_t at = substitution.find(name);
        while (at != std::string::npos) {
            substitution.replace(at, name.size(), value);
            at = substitution.find(name, at + value.size());
        }
    }
    return substitution.c_str();
}

namespace {

// The extension of the path's name, compared without regard to case.
bool hasExtension(const FPath& path, const String& extension) {
    String own;
    if (!path.getExtension(own) || extension.isEmpty()) return false;
    return own.compare(extension, ConstString::kCaseInsensitive) == 0;
}

// The whole content of a compressed stream, or false when it is larger than the bound. The size
// the stream announces (an archive entry's own word, 0 when it gives none) only reserves room and
// must not be exceeded: the bound holds for what the stream really gives.
bool readBounded(FStream& stream, int64 announced, std::vector<char8>& out) {
    if (announced > UIWizard::kMaxDecompressedSize) return false;
    const int64 limit = announced > 0 ? announced : UIWizard::kMaxDecompressedSize;
    out.clear();
    if (announced > 0) out.reserve(static_cast<size_t>(announced));
    char8 block[16 * 1024];
    while (true) {
        int32 got = 0;
        if (stream.read(block, static_cast<int32>(sizeof block), &got) != kResultOk || got <= 0) return true;
        if (static_cast<int64>(out.size()) + got > limit) return false;
        out.insert(out.end(), block, block + got);
    }
}

// The include's path in the file system: beside the including file when it has a folder part
// and is not absolute, else as it stands (from the file system's root).
FPath includePath(const FPath& including, const FPath& include) {
    if (include.getFolder().isEmpty() || include.isAbsolute()) return include;
    String folder(including.getFolder());
    folder.append(include.getFolder());
    return FPath(include.getName().text16(), folder.text16(), FPath::kFile);
}

} // namespace

FVFileSystem* UIWizard::openSkinFileSystem(const FNPath& path, FPath& descriptionPath, String* error) {
    FNPath probe(path);
    if (!FNFileSystem::instance()->fileExists(&probe)) {
        if (error) {
            String full;
            path.getFullPath(full);
            String text(kSkinNotFound);
            const int32 at = text.findNext(0, ConstString(u"%s"));
            if (at >= 0) text.replace(static_cast<uint32>(at), 2, full.text16());
            *error = text;
        }
        return nullptr;
    }
    FVFileSystem* fileSystem = nullptr;
    if (hasExtension(path, String(u"xml"))) {
        descriptionPath = FPath(path.getName().text16(), u"\\", FPath::kFile);
        FNPath folder(path);
        folder.goToParent();
        folder.setKind(FPath::kFolder);
        fileSystem = new FVFileSystem(&folder, true);
    } else if (hasExtension(path, resourceFileType().getExtension())) {
        descriptionPath = FPath(String(kPackageDescription).text16(), u"\\", FPath::kFile);
        fileSystem = new FVFileSystem(&probe, true);
    } else {
        return nullptr;
    }
    if (!fileSystem->isValid()) {
        fileSystem->release();
        if (error) *error = kInvalidSkinFile;
        return nullptr;
    }
    return fileSystem;
}

UIDescription* UIWizard::parseDescription(FFileSystem* fileSystem, const FPath& file, int32 depth) {
    if (depth >= kMaxParseDepth || !fileSystem) return nullptr;
    UScheme* live = depth == 0 ? UScheme::getDefaultScheme() : nullptr;
    if (!live) return readDescriptionFile(fileSystem, file, depth);
    // The reader hands every scheme section it reads to the default scheme at once. A skin is
    // read against a copy of it, so that one that fails to load leaves the look as it was; the
    // default scheme takes the new skin's entries once the whole skin has been read.
    live->addRef();
    auto* trial = new UScheme(*live);
    UScheme::setDefaultScheme(trial);
    trial->release();
    UIDescription* parsed = readDescriptionFile(fileSystem, file, depth);
    UScheme::setDefaultScheme(live);
    if (parsed) {
        if (skinLoaderOptions & kSkinResetScheme) live->resetToDefaults();
        if (parsed->hasSchemeEntries()) live->applySkinScheme(parsed->getScheme());
    }
    live->release();
    return parsed;
}

UIDescription* UIWizard::readDescriptionFile(FFileSystem* fileSystem, const FPath& file, int32 depth) {
    FPath opened(file);
    FStream* stream = fileSystem->openStream(&opened, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!stream) return nullptr;
    if (depth == 0 && (skinLoaderOptions & kSkinResetScheme))
        if (UScheme* scheme = UScheme::getDefaultScheme()) scheme->resetToDefaults();

    // A compressed file is read into memory first, up to the bound.
    UIDescriptionReader* reader = nullptr;
    int64 packedSize = 0;
    bool tooLarge = false;
    // The reader reads the decompressed text where it lies: it lives as long as the reader.
    std::vector<char8> content;
    if (stream->isTypeOf("FCompressionStream")) {
        // Also one that announces no size is read into memory under the bound, never parsed
        // straight from the decompressor.
        if (static_cast<FCompressionStream*>(stream)->getStreamSize(&packedSize) != kResultOk) packedSize = 0;
        if (readBounded(*stream, packedSize, content))
            reader = new UIDescriptionReader(content.data(), static_cast<int32>(content.size()));
        else
            tooLarge = true;
    } else {
        reader = new UIDescriptionReader(stream, fileSystem);
    }
    // The source is known before the read, whatever the kind of file: the reader reads the
    // header's translation files through it at the header's end.
    if (reader) reader->getDescription()->setSource(fileSystem, &file);
    UIDescription* description = nullptr;
    bool includeFailed = false;
    if (reader && reader->parse(this)) {
        description = reader->takeDescription(false);
        if (skinLoaderOptions & kSkinFollowIncludes) {
            CmArray includes;
            includes.setOwnership(CmContainer::kOwning);
            description->collectIncludes(includes);
            for (int32 i = 0; i < includes.count() && !includeFailed; ++i) {
                const FPath path = includePath(file, *static_cast<FPath*>(includes.at(i)));
                UIDescription* included = parseDescription(fileSystem, path, depth + 1);
                if (included)
                    description->merge(included);
                else
                    includeFailed = true;
            }
        }
    }
    fileSystem->closeStream(stream);
    // The texts of this file's reader, also after an include failed.
    if (reader) {
        errorText = reader->getErrorText();
        reader->formatLine(errorContext);
        delete reader;
    } else if (tooLarge) {
        errorText = kSkinFileTooLarge;
        errorContext = String();
    }
    if (includeFailed && description) {
        description->release();
        description = nullptr;
    }
    if (description && depth == 0) description->prepareTemplates();
    return description;
}

bool UIWizard::loadSkin(const FNPath& path) {
    FPath descriptionPath;
    FVFileSystem* fileSystem = openSkinFileSystem(path, descriptionPath, &errorText);
    if (!fileSystem) return false;
    return installDescriptionFile(fileSystem, descriptionPath);
}

bool UIWizard::installDescriptionFile(FFileSystem* fileSystem, const FPath& file) {
    UIDescription* loaded = parseDescription(fileSystem, file, 0);
    if (loaded) {
        setDescription(loaded);
        loaded->release();
    }
    fileSystem->release();
    return loaded != nullptr;
}

bool UIWizard::loadSkinPackage(FStream* stream) {
    if (!stream) return false;
    auto* archive = new FResourceArchive(stream);
    if (!archive->open()) {
        archive->release();
        errorText = kInvalidSkinFile;
        return false;
    }
    auto* fileSystem = new FVFileSystem(archive, true);
    const FPath descriptionPath(String(kPackageDescription).text16(), u"\\", FPath::kFile);
    return installDescriptionFile(fileSystem, descriptionPath);
}

namespace {

// The description of a component's text, its templates prepared; null when it does not parse.
UIDescription* readDescriptionText(UIWizard& wizard, const char8* text) {
    if (!text) return nullptr;
    UIDescriptionReader reader(text, static_cast<int32>(std::strlen(text)));
    return reader.parse(&wizard) ? reader.takeDescription(true) : nullptr;
}

} // namespace

bool UIWizard::loadSkinText(const char8* data, int32 size) {
    if (!data || size <= 0) {
        errorText = kInvalidSkinFile;
        errorContext = String();
        return false;
    }
    UIDescriptionReader reader(data, size);
    const bool parsed = reader.parse(this);
    errorText = reader.getErrorText();
    reader.formatLine(errorContext);
    if (!parsed) return false;
    UIDescription* loaded = reader.takeDescription(true);
    if (!loaded) return false;
    setDescription(loaded);
    loaded->release();
    return true;
}

void UIWizard::addDescription(const char8* text) {
    UIDescription* added = readDescriptionText(*this, text);
    if (!added) return;
    if (description) {
        description->merge(added);
        return;
    }
    description = added;
    description->runOnLoad();
}

UITemplateElement* UIWizard::addTemporaryTemplate(const char8* text) {
    UIDescription* added = readDescriptionText(*this, text);
    if (!added) return nullptr;
    UIElement& templates = *added->getRoot().getTemplates();
    UITemplateElement* found = nullptr;
    for (int32 i = 0; i < templates.countChildren() && !found; ++i)
        if (templates.getChild(i)->getKind() == UIElement::kTemplate)
            found = static_cast<UITemplateElement*>(templates.getChild(i));
    if (!found) {
        added->release();
        return nullptr;
    }
    if (description) {
        description->merge(added);
    } else {
        description = added;
        description->runOnLoad();
    }
    return found;
}

void UIWizard::removeTemplate(UIElement* element) {
    if (!description || !element) return;
    description->getRoot().getTemplates()->removeChild(element);
}

void UIWizard::showValidationError() {
    String text(kValidationFailed);
    text.append(errorText);
    text.append(u"\n");
    text.append(errorContext);
    UAlertController::alert(text.text16(), UAlertController::kWarning, nullptr);
}

bool UIWizard::reloadDescription() {
    // Descriptions merged from text or made in code have no source to read again.
    if (!description || !description->getFileSystem()) return false;
    FFileSystem* fileSystem = description->getFileSystem();
    fileSystem->addRef();
    const FPath file(description->getPath());
    if (!installDescriptionFile(fileSystem, file)) return false;
    UScheme* scheme = UScheme::getDefaultScheme();
    if (scheme && description->hasSchemeEntries()) scheme->applySkinScheme(description->getScheme());
    notifySkinListeners();
    return true;
}

std::vector<std::string> UIWizard::splitPieces(const char8* text, char8 separator) {
    const std::string all = text ? text : "";
    std::vector<std::string> pieces;
    size_t at = 0;
    while (true) {
        const size_t end = all.find(separator, at);
        const std::string piece = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t first = 0;
        while (first < piece.size() && isConditionSpace(piece[first])) ++first;
        size_t last = piece.size();
        while (last > first && isConditionSpace(piece[last - 1])) --last;
        pieces.push_back(piece.substr(first, last - first));
        if (end == std::string::npos) return pieces;
        at = end + 1;
    }
}

IController* UIWizard::findChildController(IController* controller, const char8* name) {
    FUnknown* object = controller && name ? controller->getObject(name) : nullptr;
    IController* found = nullptr;
    if (!object || object->queryInterface(IController::iid, reinterpret_cast<void**>(&found)) != kResultOk)
        return nullptr;
    return found;
}
