#include "sequencer/foundation/net/furlhandler.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/net/furlstream.h"
#include "sequencer/foundation/streams/fstream.h"

#include <mutex>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(FUrlHandler, CmObject, 0)
CMOBJECT_REGISTER_ABSTRACT(UrlMetaHandler, CmObject, 0)
CMOBJECT_REGISTER_ABSTRACT(FUrlFileHandler, FUrlHandler, 0)

namespace {

// The process-wide list of schemes, in registration order; it owns its entries.
class SchemeList {
public:
    ~SchemeList() {
        for (UrlMetaHandler* entry : entries) entry->release();
    }

    void add(UrlMetaHandler* entry) {
        std::lock_guard<std::mutex> guard(lock);
        entries.push_back(entry);
    }

    // A snapshot: entries are never removed, so the pointers stay valid while the list lives.
    std::vector<UrlMetaHandler*> snapshot() {
        std::lock_guard<std::mutex> guard(lock);
        return entries;
    }

private:
    std::mutex lock;
    std::vector<UrlMetaHandler*> entries;
};

SchemeList& schemes() {
    static SchemeList list;
    return list;
}

bool registerFileScheme() {
    FUrlFileHandler::registerScheme();
    return true;
}

OneTimeProcedure fileHandlerProcedure(true, &registerFileScheme, "FUrlFileHandler", 50);

} // namespace

FUrlHandler::FUrlHandler(FUrl* servedUrl) : url(servedUrl) {}

FUrlHandler::~FUrlHandler() {
    setStream(nullptr);
}

bool FUrlHandler::open() {
    return false;
}

bool FUrlHandler::close() {
    if (!stream) return false;
    setStream(nullptr);
    return true;
}

void FUrlHandler::abort() {}

FStream* FUrlHandler::getStream() {
    return stream;
}

int64 FUrlHandler::getSize() {
    return 0;
}

void FUrlHandler::detachUrl() {
    url = nullptr;
    if (stream && stream->isTypeOf("FUrlStream")) static_cast<FUrlStream*>(stream)->setUrl(nullptr);
}

void FUrlHandler::setStream(FStream* newStream) {
    if (newStream == stream) return;
    if (newStream) newStream->addRef();
    if (stream) {
        // A stream the handler lets go is no longer handed back to it.
        if (stream->isTypeOf("FUrlStream")) static_cast<FUrlStream*>(stream)->setUrl(nullptr);
        stream->release();
    }
    stream = newStream;
}

bool FUrlHandler::handBack(FStream* handed) {
    if (!handed || !handed->isTypeOf("FUrlStream")) return false;
    FUrl* owner = static_cast<FUrlStream*>(handed)->getUrl();
    FUrlHandler* handler = owner ? owner->peekHandler() : nullptr;
    if (!handler || handler->getStream() != handed) return false;
    handler->close();
    return true;
}

UrlMetaHandler::UrlMetaHandler(const char16* schemeText, int16 port, UrlHandlerCreator makeHandler)
    : scheme(schemeText ? schemeText : u""), defaultPort(port), creator(makeHandler) {}

void UrlHandlerRegistry::registerScheme(const char16* scheme, int16 defaultPort, UrlHandlerCreator creator) {
    schemes().add(new UrlMetaHandler(scheme, defaultPort, creator));
}

bool UrlHandlerRegistry::findDefaultPort(const ConstString& scheme, int16& port) {
    for (UrlMetaHandler* entry : schemes().snapshot()) {
        if (entry->getScheme().compare(scheme) == 0) {
            port = entry->getDefaultPort();
            return true;
        }
    }
    return false;
}

FUrlHandler* UrlHandlerRegistry::createHandler(FUrl& url) {
    for (UrlMetaHandler* entry : schemes().snapshot()) {
        if (entry->getScheme().compare(url.getProtocol()) != 0 || !entry->getCreator()) continue;
        if (FUrlHandler* handler = entry->getCreator()(url)) return handler;
    }
    return nullptr;
}

FUrlHandler* FUrlFileHandler::create(FUrl& url) {
    return new FUrlFileHandler(&url);
}

void FUrlFileHandler::registerScheme() {
    static std::once_flag once;
    std::call_once(once, [] { UrlHandlerRegistry::registerScheme(u"file", 0, &FUrlFileHandler::create); });
}

bool FUrlFileHandler::open() {
    String local;
    if (!url || !url->getLocalFilePath(local)) return false;
    // The stream keeps a reference to its path, so the path lives on the heap.
    auto* path = new FNPath(local.text16(), FPath::kFile);
    FNFileSystem* fileSystem = FNFileSystem::instance();
    FStream* opened = fileSystem->openStream(path, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    path->release();
    if (!opened) return false;
    close();
    stream = opened;
    fileSize = fileSystem->getStreamSize(opened);
    return true;
}

bool FUrlFileHandler::close() {
    if (!stream) return false;
    // The file system closes the handle and drops its reference; another holder keeps the
    // object, closed.
    FStream* closing = stream;
    stream = nullptr;
    fileSize = 0;
    return FNFileSystem::instance()->closeStream(closing);
}
