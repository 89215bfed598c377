// The URL path `FUrl`: a resource named by a URL, with its protocol, host, port, user, password
// and file part. It is an `FPath`, so code that takes paths takes URLs too; its folder and name
// are derived from the parts, and its full path is the URL's text form. Plug-ins reach URLs
// through `IUrl`, which every `FUrl` answers.
//
// For "file" URLs the file part is the native-style path text after "file://", still
// percent-encoded; `getLocalFilePath` turns it into a path. A URL is opened through the handler
// that the URL-handler registry (furlhandler.h) gives for its protocol. Reference-counted value
// objects used by one thread at a time.
#pragma once

#include "sequencer/foundation/files/fpath.h"

class FStream;
class FUrlHandler;
class IPluxStream;

// The largest text, terminator included, that `IUrl::getText` writes.
inline constexpr int32 kUrlTextBufferSize = 1024;

// One URL of the program, as plug-in code sees it. The class id that creates an empty URL and
// hands it out as this interface is the interface id.
class IUrl : public FUnknown {
public:
    // {F9B5EF29-2192-4B75-AC5C-3C6BB33C54A7}
    static constexpr TUID iid = makeTUID(0xF9B5EF29, 0x21924B75, 0xAC5C3C6B, 0xB33C54A7);

    // Parses text as `FUrl::parse` does.
    virtual tresult setText(const char16* text) = 0;
    // The text form, cut to kUrlTextBufferSize - 1 characters and terminated.
    virtual tresult getText(char16* buffer) = 0;
    // Replaces protocol, host, port and file; user and password become empty.
    virtual tresult setParts(const char16* protocol, const char16* host, int32 port, const char16* file) = 0;
    // Opens the URL ("file", "http" and "https" only). The stream carries a reference for the
    // caller, who releases it.
    virtual tresult openStream(IPluxStream** out) = 0;

protected:
    ~IUrl() = default;
};

class FUrl : public FPath, public IUrl {
public:
    CMOBJECT_CLASS(FUrl, FPath)

    FUrl();
    // Parses text (see `parse`).
    explicit FUrl(const char16* text);
    // host and file lose trailing white space.
    FUrl(const char16* protocol, const char16* host, uint16 port, const char16* file,
         const char16* user = nullptr, const char16* password = nullptr);
    // The port is the scheme's default from the registry.
    FUrl(const char16* protocol, const char16* host, const char16* file);
    FUrl(const FUrl& other);
    FUrl& operator=(const FUrl& other) { return assign(other); }
    // Releases the handler, and with it the handler's stream; a stream a caller still holds
    // loses its link back to this URL.
    ~FUrl() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    CmObject* clone() const override;
    // Another `FUrl` with equal protocol, host, port, file, user and password.
    bool isEqual(const CmObject* other) const override;
    // protocol, host, port (int16), file, user and an empty password: the password is never
    // written.
    bool save(CmArchive& archive) override;
    // protocol, host, port and file, then user and password when the archive holds more.
    bool load(CmArchive& archive) override;
    // "Protocol", "Host", "Port", and "File" and "User" when not empty; never the password.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The text form, as getText.
    bool getFullPath(String& out) const override;
    // The name becomes the percent-encoded text.
    void setName(const char16* name) override;
    // Appends the percent-encoded name to the file, after a "/" when the file is not empty;
    // a folder kind ends it with "/".
    void append(const char16* name, int16 kind) override;
    // Removes the last part of the file; false when the file is empty.
    bool goToParent() override;
    bool isRoot() const override;

    FUrl& assign(const FUrl& other);
    // Takes the text apart: the protocol before the first "://" (kept when there is none); for
    // "file" the rest is the file part, otherwise [user[:password]@]host[:port][/file]. A port
    // that is no number from 0 to 65535 becomes 0; no "/" gives an empty file. User and password
    // stay only while protocol, host and port do, unless the text gives new ones.
    void parse(const char16* text);
    // As parse, but the handler stays attached: a handler that follows a redirect gives its URL
    // the new text from inside its own open.
    void parseKeepingHandler(const char16* text);
    // protocol "://" then the file for "file", else host[:port] and "/" file; false when empty.
    // User and password never appear in it.
    bool getText(String& out) const;
    // file = text, percent-encoded when encode is set.
    void setFile(const char16* text, bool encode);
    // The port of the first registry entry of the protocol; unchanged when there is none.
    void applyDefaultPort();

    const String& getProtocol() const { return protocol; }
    const String& getHost() const { return host; }
    uint16 getPort() const { return port; }
    const String& getFile() const { return file; }
    const String& getUser() const { return user; }
    const String& getPassword() const { return password; }
    bool isProtocol(const char16* scheme) const;

    // The program path ("\" separators) of a "file" URL that names an absolute local path: the
    // file part percent-decoded, after an optional "localhost" host. False for other protocols,
    // another host, a relative path and a decoded zero byte.
    bool getLocalFilePath(String& out) const;

    // Finds the handler of this URL's protocol in the registry (kept while the URL lives); false
    // when no entry makes one. Any protocol: the messenger opens its own "kvmq" URLs here.
    bool getHandler();
    // The handler found so far, or null; no reference is added.
    FUrlHandler* peekHandler() const { return handler; }
    // Whether `openStream` serves this protocol: "file", "http" and "https".
    bool isOpenable() const;
    // Opens the stream of an openable URL through its handler: kInvalidArgument for a null out,
    // kResultFalse when the protocol is not served, no handler is found or it cannot open. The
    // stream carries a reference for the caller.
    tresult openStream(IPluxStream** out) override;
    // The same as a program stream; null on failure. The caller releases it (or hands it to
    // `FFileSystem::closeStream`).
    FStream* openUrlStream();

    // IUrl
    tresult setText(const char16* text) override;
    tresult getText(char16* buffer) override;
    tresult setParts(const char16* protocol, const char16* host, int32 port, const char16* file) override;

    // Every byte of the UTF-8 text that is no letter, digit or one of & + - . / = ? _ ~ becomes
    // "%" and two lower-case hex digits. With keepEscapes a valid "%XX" escape stays as it is (a
    // text that is already encoded is not encoded twice); any other "%" becomes "%25".
    static void percentEncode(String& text, bool keepEscapes = false);
    // Replaces each "%XX" escape of text (two hex digits) by the byte it stands for and reads the
    // bytes as UTF-8; a "%" without two hex digits stays. False, text unchanged, when the bytes
    // are no UTF-8 or hold a zero byte: no program text can carry one, and cutting the text there
    // would name something else.
    static bool percentDecode(String& text);

    // The translated "Authentication needed", the title of the credentials request.
    static const char16* getAuthenticationNeededText();

private:
    // Derives folder, name and kind from the parts.
    void updatePath();
    // The host, then ":" and the port when there is one.
    void appendHostAndPort(String& out) const;
    void dropHandler();
    // Forgets user and password.
    void dropCredentials();

    FUrlHandler* handler = nullptr;
    String protocol;
    String host;
    uint16 port = 0;
    String file;
    String user;
    String password;
};
