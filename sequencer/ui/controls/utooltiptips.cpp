// The extended tips of the tooltip handler: loading "tipex.xml", finding a view's entry,
// opening a tip's link and the automatic tip identifiers.
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/utipexitem.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/qeltclipboard.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

int32 tipAutoAssign = 0;

constexpr const char8* kEnglishCode = "us";
constexpr const char8* kGetValueIdMessage = "Get Value ID";
constexpr const char8* kGetClassIdMessage = "Get Class ID";

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The whole file, or false when it cannot be read or is larger than the tip file limit.
bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > TipFile::kMaxFileSize) return false;
    in.seekg(0, std::ios::beg);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string realPathOf(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// A link names a file below the tip folder: a relative path without a scheme, a leading
// separator, a backslash or a ".." part.
bool isPlainRelativeLink(const std::string& link) {
    if (link.empty() || link[0] == '/' || link.find('\\') != std::string::npos) return false;
    if (link.find(':') != std::string::npos || link.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= link.size()) {
        const size_t end = link.find('/', start);
        const std::string part =
            link.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

// A readable form of a controller's class name: without "Controller" and the vendor prefixes,
// letters only at both ends, and without a leading capital that only marks the class family
// ("PMixerChannel" gives "MixerChannel").
String readableClassName(const char8* className) {
    String name(className ? className : "");
    for (const char8* word : {"Controller", "Tolvane:", "TolMedia:"}) name.replaceText(word, "", true);
    const auto isLetter = [](char16 c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    while (!name.isEmpty() && !isLetter(name.getChar16(0))) name.remove(0, 1);
    while (!name.isEmpty() && !isLetter(name.getChar16(uint32(name.length() - 1))))
        name.remove(uint32(name.length() - 1), 1);
    const auto isLower = [](char16 c) { return c >= u'a' && c <= u'z'; };
    const bool firstLower = name.length() > 0 && isLower(name.getChar16(0));
    const bool secondLower = name.length() > 1 && isLower(name.getChar16(1));
    if (!name.isEmpty() && !firstLower && !secondLower) name.remove(0, 1);
    return name;
}

// Sends the controller a question whose answer comes back as text in a string object under
// "String" (with the value under "Value" when given).
void askController(CmObject* controller, const char8* message, UValue* value, String& answer) {
    auto* ask = new FMessage(message);
    if (value) ask->setObject(UValue::kValueAttribute, value, 0);
    auto* text = new CmString;
    ask->setUnknown(UValue::kValueNameKey, static_cast<IString*>(text));
    controller->handleMessage(ask);
    answer = text->getString();
    ask->release();
    text->release();
}

// The controller of the nearest base view or window above the view that has one.
CmObject* ancestorController(UView* view) {
    for (UView* parent = view->getParent(); parent; parent = parent->getParent()) {
        FUnknown* offered = nullptr;
        if (parent->isTypeOf("UWindow"))
            offered = static_cast<UWindow*>(parent)->getController();
        else if (parent->isTypeOf("UBaseView"))
            offered = static_cast<UBaseView*>(parent)->getController();
        if (FController* controller = offered ? FController::fromInterface(offered) : nullptr)
            return controller;
    }
    return nullptr;
}

bool storeTipId(UView* view, const String& id) {
    view->setTooltipID(id.text16());
    return true;
}

bool commandTipId(UView* view) {
    String category;
    String command;
    if (!view->getCommand(category, command)) return false;
    category.append(u'/');
    category.append(command);
    return storeTipId(view, category);
}

} // namespace

bool UToolTipHandler::loadTips(const FNPath& folder) {
    FLocale* locale = FLocale::instance();
    const char8* code = locale ? FLocale::getLanguageCode(locale->getLanguageIndex()) : nullptr;
    return loadTips(folder, code ? code : kEnglishCode);
}

bool UToolTipHandler::loadTips(const FNPath& folder, const char8* languageCode) {
    std::string native;
    if (!FNFileSystem::toNativePath(&folder, native) || !isFolder(native)) return false;
    const std::string code = languageCode && *languageCode ? languageCode : kEnglishCode;
    std::string language = native + "/" + code;
    if (!isFolder(language)) {
        if (code == kEnglishCode) return false;
        language = native + "/" + kEnglishCode;
        if (!isFolder(language)) return false;
    }
    tipTable.removeAll();
    tipFolder = realPathOf(language);
    tipBaseUrl.assign(FShellActions::fileUrl(tipFolder).c_str());
    tipBaseUrl.append(u'/');

    const std::string file = tipFolder + "/" + TipFile::kFileName;
    std::string bytes;
    if (readWholeFile(file, bytes)) {
        String error;
        if (readTipFile(bytes.data(), int64(bytes.size()), tipTable, &error)) return true;
        String text;
        text.fromUTF8(file.c_str());
        text.toWideString(0);
        text.append(":\n");
        text.append(error);
        askUser(text.text16(), AlertKinds::kWarning, u"OK");
    }
    tipTable.removeAll();
    tipBaseUrl.assign(u"");
    tipFolder.clear();
    return false;
}

UTipExItem* UToolTipHandler::findTip(UView* view) {
    if (!view) return nullptr;
    const char16* id = view->getTooltipID();
    if (!id || !*id) return nullptr;
    if (FStringIDAttribute* kept = findAttributeValue(*view->getAttributeList(), kTipItemAttribute)) {
        if (kept->isObject() && kept->getObject() && kept->getObject()->isTypeOf("UTipExItem"))
            return static_cast<UTipExItem*>(kept->getObject());
    }
    auto* probe = new UTipExItem(id);
    auto* found = static_cast<UTipExItem*>(tipTable.find(probe));
    probe->release();
    if (found) setAttributeValueObject(view->getAttributeList(), kTipItemAttribute, found, 2);
    return found;
}

bool UToolTipHandler::openLink(const UTipExItem* entry) {
    if (!entry || entry->link.isEmpty() || tipBaseUrl.isEmpty() || tipFolder.empty()) return false;
    String linkText(entry->link);
    linkText.toMultiByte(65001);
    const std::string link = linkText.text8();
    if (!isPlainRelativeLink(link)) {
        diagLog("TipEx", "tip link refused (not a plain relative path): %s", link.c_str());
        return false;
    }
    // A page anchor or query stays out of the file's name.
    const std::string filePart = link.substr(0, link.find_first_of("#?"));
    const std::string resolved = realPathOf(tipFolder + "/" + filePart);
    if (resolved.empty() || resolved.compare(0, tipFolder.size() + 1, tipFolder + "/") != 0) {
        diagLog("TipEx", "tip link refused (outside the tip folder): %s", link.c_str());
        return false;
    }
    String url;
    url.assign(FShellActions::fileUrl(resolved).c_str());
    if (!FShellActions::shellOpen(url.text16())) {
        diagLog("TipEx", "tip link could not be opened: %s", link.c_str());
        return false;
    }
    return true;
}

void UToolTipHandler::setAutoAssign(int32 state) {
    tipAutoAssign = state;
}

int32 UToolTipHandler::isAutoAssign() {
    return tipAutoAssign;
}

void UToolTipHandler::setViewName(UView* view, const char16* name) {
    if (!tipAutoAssign || !view || !name) return;
    setAttributeValueString(view->getAttributeList(), kViewNameAttribute, name, false);
}

void UToolTipHandler::disableAutoAssign(UView* view) {
    if (view) setAttributeValueInt(view->getAttributeList(), kNoAutoAssignAttribute, 1);
}

bool UToolTipHandler::assignTipID(UView* view) {
    if (!tipAutoAssign || !view) return false;
    if (view->getTooltipID()) return true;
    if (findAttributeValue(*view->getAttributeList(), kNoAutoAssignAttribute)) return false;

    // Only a control that owns its value as a target (or a text display) asks its controller.
    if (view->isTypeOf("UControl") &&
        (static_cast<UControl*>(view)->acceptsPlug() || view->isTypeOf("UTextDisplay"))) {
        UValue* value = static_cast<UControl*>(view)->getValue();
        CmObject* controller = value ? value->getController() : nullptr;
        if (!controller) {
            if (commandTipId(view)) return true;
            controller = ancestorController(view);
        }
        if (controller) {
            String name;
            askController(controller, kGetValueIdMessage, value, name);
            if (name.isEmpty()) {
                if (FStringIDAttribute* kept =
                        findAttributeValue(*view->getAttributeList(), kViewNameAttribute))
                    if (kept->isString()) name.assign(kept->textView());
            }
            if (name.length() > 1) {
                String classId;
                askController(controller, kGetClassIdMessage, nullptr, classId);
                if (classId.isEmpty())
                    classId = readableClassName(controller->getMetaClass()->getClassName());
                if (classId.compare(ConstString("CmObject")) != 0) {
                    name.setChar(0, toUpper(name.getChar16(0)));
                    if (classId.isEmpty()) return storeTipId(view, name);
                    classId.append(u'/');
                    classId.append(name);
                    return storeTipId(view, classId);
                }
            }
        }
    }
    if (commandTipId(view)) return true;
    disableAutoAssign(view);
    return false;
}

// --- the tip spy ---

namespace {

// The tool for writing tip files: Ctrl+Alt+F1 over a view shows the view's tip identifier and
// offers to copy it.
class TipSpy final : public UEventHandler {
public:
    bool onMouseDown(UWindow*, uint16) override { return false; }
    bool onMouseUp(UWindow*, uint16) override { return false; }
    bool onMouseMove(UWindow*) override { return false; }
    void onMouseLeave(UWindow*) override {}
    bool onMouseWheel(UWindow*, int32, int32, int32, int32) override { return false; }
    bool onKeyDown(const UKeyCode& key) override {
        if (key.virtualKey != UKeyCode::kF1 || key.modifiers != (UKeyCode::kControl | UKeyCode::kAlternate))
            return false;
        return UToolTipHandler::spyAtMouse();
    }
    bool onKeyUp(const UKeyCode&) override { return false; }
    void onWindowMoved(UWindow*) override {}
    void onWindowResized(UWindow*) override {}
    void onWindowOpened(UWindow*, bool) override {}
    void onApplicationActivated(bool) override {}
};

TipSpy* tipSpy = nullptr;

bool removeTipSpy() {
    UToolTipHandler::removeSpy();
    return true;
}

const OneTimeProcedure tipSpyShutDown(false, &removeTipSpy, "TipExSpy", 50);

// Views with a tip identifier, or one the automatic rule gives them.
class ViewWithTipId : public FObjectFilter {
public:
    explicit ViewWithTipId(UToolTipHandler* handler) : handler(handler) {}
    bool matches(FObject* object) override {
        auto* view = static_cast<UView*>(object);
        return view->getTooltipID() || (handler && handler->assignTipID(view));
    }

private:
    UToolTipHandler* handler;
};

} // namespace

void UToolTipHandler::installSpy() {
    if (tipSpy) return;
    tipSpy = new TipSpy;
    UEventHandlerRegistry::addHandler(tipSpy);
}

void UToolTipHandler::removeSpy() {
    if (!tipSpy) return;
    UEventHandlerRegistry::removeHandler(tipSpy);
    delete tipSpy;
    tipSpy = nullptr;
}

bool UToolTipHandler::isSpyInstalled() {
    return tipSpy != nullptr;
}

bool UToolTipHandler::spyAtMouse() {
    UDesktop* desktop = UDesktop::instance();
    UWindow* window = desktop ? desktop->getMouseWindow() : nullptr;
    if (!window) return false;
    UPoint where;
    if (!window->getMousePosition(where)) return false;
    window->windowToClient(where);
    ViewWithTipId filter(instance(true));
    UView* view = window->findSubViewAt(where, true, &filter);
    if (!view) {
        askUser(u"No TipEx", AlertKinds::kInformation, u"OK");
        return true;
    }
    String text(u"TipExID: ");
    text.append(view->getTooltipID());
    if (askUser(text.text16(), AlertKinds::kInformation, u"OK", u"Copy") == 2) {
        IMutableDataSource* source = MemoryDataSource::create();
        source->setText(String(view->getTooltipID()));
        QeltClipboard::instance()->setData(source);
    }
    return true;
}

bool UToolTipHandler::installSpyIfAsked() {
    FNPath marker(kSpyMarkerName, FNPath::kUserDataFolder, FPath::kFile);
    std::string native;
    struct stat info {};
    if (!FNFileSystem::toNativePath(&marker, native) || ::stat(native.c_str(), &info) != 0) return false;
    installSpy();
    setAutoAssign(1);
    return true;
}
