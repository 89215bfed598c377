// URL handlers and their registry. A handler opens one URL and owns the stream it opened; the URL
// owns its handler, which it finds by its protocol in the process-wide registry of schemes
// (`UrlMetaHandler` entries, in registration order, first entry wins). "file" is served by
// `FUrlFileHandler`; the HTTP client and the messenger register their own schemes at start-up.
//
// A handler is used by one thread at a time, with the URL that owns it. The registry is filled by
// start-up procedures and read afterwards; registering takes a lock, so a late registration is
// safe too.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class FStream;
class FUrl;
class FUrlHandler;

// Makes a new handler for the URL, or null when it cannot serve it.
using UrlHandlerCreator = FUrlHandler* (*)(FUrl& url);

class FUrlHandler : public CmObject {
public:
    CMOBJECT_CLASS(FUrlHandler, CmObject)

    explicit FUrlHandler(FUrl* url = nullptr);
    // Releases the stream it still holds.
    ~FUrlHandler() override;

    // Opens the URL; the stream is kept until `close`.
    virtual bool open();
    // Closes and releases the stream; false when none was open.
    virtual bool close();
    // Asks an `open` running on another thread to give up.
    virtual void abort();
    // The open stream, or null; no reference is added.
    virtual FStream* getStream();
    // The size of the open resource in bytes, or 0 when unknown.
    virtual int64 getSize();

    // The URL this handler serves; null once the URL is gone.
    FUrl* getUrl() const { return url; }
    // Called by the URL as it goes away: the back links to it (this handler's and its stream's)
    // are cleared, so nothing reaches a destroyed URL.
    virtual void detachUrl();

    // A URL stream (`FUrlStream`) that its URL's handler still holds is closed by that handler;
    // true when it was. The caller's own reference is not touched.
    static bool handBack(FStream* stream);

protected:
    // Takes the stream (one reference), releasing a previous one.
    void setStream(FStream* newStream);

    FUrl* url = nullptr;
    FStream* stream = nullptr;
};

// One registry entry: a scheme, its default port and the creator of its handlers.
class UrlMetaHandler : public CmObject {
public:
    CMOBJECT_CLASS(UrlMetaHandler, CmObject)

    UrlMetaHandler(const char16* scheme, int16 defaultPort, UrlHandlerCreator creator);
    CmObject* clone() const override { return new UrlMetaHandler(*this); }

    const String& getScheme() const { return scheme; }
    int16 getDefaultPort() const { return defaultPort; }
    UrlHandlerCreator getCreator() const { return creator; }

private:
    String scheme;
    int16 defaultPort = 0;
    UrlHandlerCreator creator = nullptr;
};

namespace UrlHandlerRegistry {
// Appends an entry; entries are never removed, a scheme registered twice keeps its first entry.
void registerScheme(const char16* scheme, int16 defaultPort, UrlHandlerCreator creator);
// The default port of the first entry of the scheme; false when there is none.
bool findDefaultPort(const ConstString& scheme, int16& port);
// The handler of the first entry of the URL's protocol whose creator makes one (the caller owns
// it), or null.
FUrlHandler* createHandler(FUrl& url);
} // namespace UrlHandlerRegistry

// Serves "file" URLs of absolute local paths through the native file system.
class FUrlFileHandler : public FUrlHandler {
public:
    CMOBJECT_CLASS(FUrlFileHandler, FUrlHandler)

    explicit FUrlFileHandler(FUrl* url = nullptr) : FUrlHandler(url) {}

    // Opens the URL's local path for reading; false for a URL that names no local path.
    bool open() override;
    bool close() override;
    int64 getSize() override { return fileSize; }

    static FUrlHandler* create(FUrl& url);
    // Registers "file" (default port 0) once per process: the start-up procedure
    // "FUrlFileHandler" calls it, and so may code that runs without start-up.
    static void registerScheme();

private:
    int64 fileSize = 0;
};
