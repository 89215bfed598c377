#include "sequencer/foundation/modules/fhostcontext.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/modules/ihostservices.h"

#include <algorithm>
#include <cstring>
#include <string>

FHostContext& FHostContext::instance() {
    static FHostContext* context = new FHostContext;
    return *context;
}

tresult FHostContext::queryInterface(const TUID& iid, void** obj) {
    FLockGuard guard(lock);
    for (FUnknown* provider : providers) {
        void* answer = nullptr;
        if (provider->queryInterface(iid, &answer) == kResultOk && answer) {
            *obj = answer;
            return kResultOk;
        }
    }
    *obj = nullptr;
    return kNoInterface;
}

void FHostContext::addProvider(FUnknown* provider) {
    if (!provider) return;
    FLockGuard guard(lock);
    if (std::find(providers.begin(), providers.end(), provider) == providers.end())
        providers.push_back(provider);
}

void FHostContext::removeProvider(FUnknown* provider) {
    FLockGuard guard(lock);
    providers.erase(std::remove(providers.begin(), providers.end(), provider), providers.end());
}

int32 FHostContext::countProviders() {
    FLockGuard guard(lock);
    return static_cast<int32>(providers.size());
}

// ---------------------------------------------------------------------------------------------

namespace {

// The product texts, copied once on first request in each width.
struct ProductTexts {
    bool filled = false;
    String wide[3];
    std::string narrow[3];

    void fill() {
        if (filled) return;
        IApplicationServices* application = getApplicationServices();
        for (int32 i = 0; i < 3; i++) {
            const char16* text = application ? application->getProductText(i) : nullptr;
            wide[i] = text ? text : u"";
            String narrowText(wide[i]);
            narrowText.toMultiByte();
            narrow[i] = narrowText.text8();
        }
        filled = true;
    }
};

ProductTexts& productTextStore() {
    static ProductTexts* texts = new ProductTexts;
    return *texts;
}

ProductTexts& productTexts() {
    ProductTexts& texts = productTextStore();
    texts.fill();
    return texts;
}

// The program file's folder as native text; empty when unknown.
std::string programFolderText() {
    FNPath folder(nullptr, FNPath::kProgramFolder, FPath::kFolder);
    std::string native;
    if (!FNFileSystem::toNativePath(&folder, native)) return std::string();
    return native;
}

// Copies text with its terminator when it fits into capacity units; else the empty text.
template <typename C> void copyBounded(C* out, int32 capacity, const C* text, size_t length) {
    if (!out || capacity <= 0) return;
    if (length >= size_t(capacity)) length = 0;
    std::memcpy(out, text, length * sizeof(C));
    out[length] = 0;
}

// A native path as wide text in a buffer of kHostPathCapacity units.
void copyNativeWide(char16* out, const char8* native) {
    String text;
    text.fromUTF8(native);
    text.toWideString();
    copyBounded(out, kHostPathCapacity, text.text16(), size_t(text.length()));
}

FNPath* pathFromText(const char16* text) {
    if (!text || !text[0]) return nullptr;
    if (text[0] == u'/') {
        std::string native = utf16ToUtf8(text);
        String program = FNFileSystem::fromNativePath(native.c_str());
        return new FNPath(program.text16(), FPath::kFile);
    }
    return new FNPath(text, FPath::kFile);
}

// Posts "ServiceAction" / "OpenFile" to the application; the message takes the paths.
tresult postOpenFile(FPath* path, FPath* projectFolder) {
    IApplicationServices* application = getApplicationServices();
    FMessenger* messenger = FMessenger::instance();
    FUnknown* receiver = application ? application->getUnknown() : nullptr;
    if (!messenger || !receiver || !path) {
        if (path) path->release();
        if (projectFolder) projectFolder->release();
        return kResultFalse;
    }
    auto* message = new FMessage(IApplicationServices::kServiceActionMessage);
    message->setString8(IApplicationServices::kCommandKey, IApplicationServices::kOpenFileMessage);
    message->setObject(IApplicationServices::kPathKey, path, 1);
    if (projectFolder) message->setObject(IApplicationServices::kProjectFolderKey, projectFolder, 1);
    messenger->postMessage(receiver, message);
    return kResultOk;
}

class HostServices;

// Each interface table is a part of its own: several tables have operations of the same name
// with other result types.
template <class Interface> class Part : public Interface {
public:
    explicit Part(HostServices* owner) : owner(owner) {}
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

protected:
    HostServices* owner;
};

class HostApplication : public Part<IHostApplication> {
public:
    using Part::Part;
    const char8* name() override { return productTexts().narrow[0].c_str(); }
    const char8* version() override { return productTexts().narrow[1].c_str(); }
    const char8* build() override { return productTexts().narrow[2].c_str(); }
    tresult programFolder(char8* buffer) override {
        std::string folder = programFolderText();
        copyBounded(buffer, kHostPathCapacity, folder.c_str(), folder.size());
        return kResultOk;
    }
    tresult mainWindow(void** out) override {
        if (!out) return kInvalidArgument;
        IApplicationServices* application = getApplicationServices();
        *out = application ? application->getMainWindow() : nullptr;
        return kResultOk;
    }
    tresult language(char8* buffer) override {
        IApplicationServices* application = getApplicationServices();
        const char8* code = application ? application->getLanguageCode() : "en";
        if (!code) code = "";
        copyBounded(buffer, kHostLanguageCapacity, code, std::strlen(code));
        return kResultOk;
    }
    tresult translate(const char8* key, char8* out, uint32 size) override {
        if (!key || !out || size == 0) return kInvalidArgument;
        String text(key);
        text.toWideString();
        if (FTranslatedString::TranslateHook hook = FTranslatedString::getTranslateHook()) {
            const char16* translated = hook(text.text16());
            if (translated && translated[0]) text = translated;
        }
        text.toMultiByte();
        const char8* bytes = text.text8();
        size_t length = bytes ? std::strlen(bytes) : 0;
        if (length >= size) length = 0;
        std::memcpy(out, bytes ? bytes : "", length);
        out[length] = 0;
        return kResultOk;
    }
    tresult command(const char8* category, const char8* name, bool flag) override {
        IApplicationServices* application = getApplicationServices();
        return application ? application->runCommand(category, name, flag) : kResultFalse;
    }
    tresult openDocument(const char16* path, const char16* projectFolder) override {
        FNPath* document = pathFromText(path);
        if (!document) return kResultFalse;
        postOpenFile(document, pathFromText(projectFolder));
        return kResultOk;
    }
    tresult currentPath(char16* buffer) override {
        IApplicationServices* application = getApplicationServices();
        const FPath* path = application ? application->getCurrentPath() : nullptr;
        std::string native;
        if (!buffer || !path || !FNFileSystem::toNativePath(const_cast<FPath*>(path), native)) {
            if (buffer) buffer[0] = 0;
            return kResultFalse;
        }
        copyNativeWide(buffer, native.c_str());
        return kResultOk;
    }
};

class ApplicationInfo : public Part<IApplicationInfo> {
public:
    using Part::Part;
    const char16* name() override { return productTexts().wide[0].text16(); }
    const char16* version() override { return productTexts().wide[1].text16(); }
    const char16* build() override { return productTexts().wide[2].text16(); }
    tresult programFolder(char16* buffer) override {
        copyNativeWide(buffer, programFolderText().c_str());
        return kResultOk;
    }
    tresult reserved() override { return kResultOk; }
};

class DocumentOpener : public Part<IHostDocumentOpener> {
public:
    using Part::Part;
    tresult openDocument(FUnknown* pathObject, FUnknown* folderObject) override {
        FPath* path = FPath::fromUnknown(pathObject);
        FPath* folder = folderObject ? FPath::fromUnknown(folderObject) : nullptr;
        if (!path || (folderObject && !folder)) return kResultFalse;
        IApplicationServices* application = getApplicationServices();
        if (application && application->isReady())
            return application->openDocumentNow(path, folder) ? kResultOk : kResultFalse;
        return postOpenFile(static_cast<FPath*>(path->clone()),
                            folder ? static_cast<FPath*>(folder->clone()) : nullptr);
    }
};

class StartupMessage : public Part<IStartupMessage> {
public:
    using Part::Part;
    void showMessage(const char8* text) override {
        if (getApplicationServices()) showStartupMessage(String(text ? text : ""));
    }
};

class StartupMessageWide : public Part<IStartupMessageWide> {
public:
    using Part::Part;
    void showMessage(const char16* text) override {
        if (getApplicationServices()) showStartupMessage(String(text ? text : u""));
    }
};

class ApplicationExtension : public Part<IApplicationExtension> {
public:
    using Part::Part;
    int32 extend(uint64 argument) override {
        IApplicationServices* application = getApplicationServices();
        FUnknown* unknown = application ? application->getUnknown() : nullptr;
        void* answer = nullptr;
        if (!unknown || unknown->queryInterface(IApplicationExtension::iid, &answer) != kResultOk || !answer)
            return -1;
        auto* extension = static_cast<IApplicationExtension*>(answer);
        int32 result = extension->extend(argument);
        extension->release();
        return result;
    }
};

class ServiceProvider : public Part<IHostServiceProvider> {
public:
    using Part::Part;
    tresult getService(const TUID& classId, FUnknown** out) override {
        if (!out) return kInvalidArgument;
        ClassFactory* factory = ClassFactory::instance();
        *out = factory ? factory->createInstance(classId) : nullptr;
        return *out ? kResultOk : kResultFalse;
    }
};

class HostServices : public FUnknown {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        void* answer = nullptr;
        if (iid == FUnknown::iid || iid == IHostApplication::iid || iid == IHostApplication::kOlderIid)
            answer = static_cast<IHostApplication*>(&application);
        else if (iid == IHostDocumentOpener::iid)
            answer = static_cast<IHostDocumentOpener*>(&opener);
        else if (iid == IApplicationInfo::iid)
            answer = static_cast<IApplicationInfo*>(&info);
        else if (iid == IApplicationExtension::iid)
            answer = static_cast<IApplicationExtension*>(&extension);
        else if (iid == IStartupMessage::iid)
            answer = static_cast<IStartupMessage*>(&startup);
        else if (iid == IStartupMessageWide::iid)
            answer = static_cast<IStartupMessageWide*>(&startupWide);
        else if (iid == IHostServiceProvider::iid)
            answer = static_cast<IHostServiceProvider*>(&provider);
        *obj = answer;
        return answer ? kResultOk : kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

private:
    HostApplication application{this};
    ApplicationInfo info{this};
    DocumentOpener opener{this};
    StartupMessage startup{this};
    StartupMessageWide startupWide{this};
    ApplicationExtension extension{this};
    ServiceProvider provider{this};
};

template <class Interface> tresult Part<Interface>::queryInterface(const TUID& iid, void** obj) {
    return owner->queryInterface(iid, obj);
}

HostServices& hostServices() {
    static HostServices* services = new HostServices;
    return *services;
}

// The host-services object is the context's first provider, and factories get the context.
struct ContextMaker {
    ContextMaker() {
        FHostContext::instance().addProvider(&hostServices());
        FModule::setHostContext(&FHostContext::instance());
    }
} contextMaker;

} // namespace

FUnknown* FHostServices::instance() {
    return &hostServices();
}

void FHostServices::resetTexts() {
    productTextStore().filled = false;
}
