#include "sequencer/win/uapplication.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/win/editionstore.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"

#include <chrono>
#include <thread>

namespace {

UApplication* current = nullptr;
String& applicationName() {
    static String name("Uninitialized");
    return name;
}

FTranslatedString kApplicationText = {WideLiteralCache::instance()->wideString("Application"), nullptr};

} // namespace

// Modules reach the application through the host context, after the host services.
UApplication::UApplication(int32 mode, const char16* name) : applicationMode(mode) {
    setName(name ? name : FTranslatedString::get(kApplicationText));
    current = this;
    FHostContext::instance().addProvider(static_cast<CmObject*>(this));
}

UApplication::~UApplication() {
    FHostContext::instance().removeProvider(static_cast<CmObject*>(this));
    if (current == this) current = nullptr;
}

UApplication* UApplication::instance() {
    return current;
}

const String& UApplication::getName() const {
    return applicationName();
}

void UApplication::setName(const char16* text) {
    applicationName() = text ? text : u"";
}

String UApplication::getTitle() const {
    return getName();
}

bool UApplication::openDocument(const String&, int32) {
    return false;
}

void UApplication::openDocumentFromCommandLine(const String& text) {
    if (text.isEmpty()) return;
    // The command line is absolute already; only the quotes around a path with blanks go.
    std::u16string path;
    for (const char16* c = text.text16(); *c; ++c)
        if (*c != u'"') path += *c;
    openDocument(String(path.c_str()), 0);
}

tresult UApplication::queryInterface(const TUID& iid, void** obj) {
    if (iid == IHostContext::iid) {
        addRef();
        *obj = static_cast<IHostContext*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void UApplication::loadEditionTable(const EditionRow* table, int32 count) {
    EditionStore::loadEditionTable(table, count);
}

bool UApplication::isEditionValueOff(const char8* name) const {
    return EditionStore::isEditionValueOff(name);
}

int32 UApplication::getEditionValue(const char8* name, FTaggedValue& value) const {
    return EditionStore::getEditionValue(name, value);
}

tresult UApplication::requestService(const TUID& classId, void** obj) {
    ClassFactory* factory = ClassFactory::instance(true);
    FUnknown* service = factory ? factory->createInstance(classId) : nullptr;
    *obj = service;
    return service ? kResultOk : kResultFalse;
}

void UApplication::run() {
    if (isQuitRequested()) return;
    initialize();
    showSplash();
    // A failed level-0 procedure ends start-up like any later one: without this test the levels
    // up to 99 would find the list already gone and the program would carry on half started.
    bool started = startup();
    if (isQuitRequested()) {
        closeSplash();
        discardProcedures();
    } else if (!started || !runInitProcedures(99)) {
        closeSplash();
        discardProcedures();
        requestQuit();
    } else {
        finishStartup();
        if (!isQuitRequested()) postStartup();
    }
    if (!isQuitRequested()) runMainLoop();
    shutdown();
}

bool UApplication::startup() {
    return runInitProcedures(0);
}

void UApplication::postStartup() {
    runInitProcedures(100);
    StartupState state;
    while ((state = getStartupState()) == kStartupBusy)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStartupPollMilliseconds));
    if (state == kStartupFailed) requestQuit();
    closeSplash();
}

void UApplication::shutdown() {
    runExitProcedures();
    releaseGlobals();
    discardProcedures();
}
