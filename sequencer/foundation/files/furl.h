// The URL path `FUrl`: a resource named by a URL, with its protocol, host, port, user, password
// and file part. It is an `FPath`, so code that takes paths takes URLs too; its folder and name
// are derived from the parts, and its full path is the URL's text form.
//
// For "file" URLs the file part is the native-style path text after "file://", still
// percent-encoded; whoever turns it into a path decodes it. Reference-counted value objects used
// by one thread at a time.
#pragma once

#include "sequencer/foundation/files/fpath.h"

class FUrl : public FPath {
public:
    CMOBJECT_CLASS(FUrl, FPath)

    FUrl();
    // Parses text (see `parse`).
    explicit FUrl(const char16* text);
    // host and file lose trailing white space.
    FUrl(const char16* protocol, const char16* host, uint16 port, const char16* file);
    FUrl(const FUrl& other);
    FUrl& operator=(const FUrl& other) { return assign(other); }

    CmObject* clone() const override;
    // Another `FUrl` with equal protocol, host, port, file, user and password.
    bool isEqual(const CmObject* other) const override;
    // The text form, as getText.
    bool getFullPath(String& out) const override;

    FUrl& assign(const FUrl& other);
    // Takes the text apart: the protocol before the first "://" (kept when there is none); for
    // "file" the rest is the file part, otherwise [user[:password]@]host[:port][/file].
    void parse(const char16* text);
    // protocol "://" then the file for "file", else host[:port] and "/" file; false when empty.
    bool getText(String& out) const;

    const String& getProtocol() const { return protocol; }
    const String& getHost() const { return host; }
    uint16 getPort() const { return port; }
    const String& getFile() const { return file; }
    const String& getUser() const { return user; }
    const String& getPassword() const { return password; }

    // Replaces each "%XX" escape of text (two hex digits) by the byte it stands for and reads the
    // bytes as UTF-8; a "%" without two hex digits stays. False, text unchanged, when the bytes
    // are no UTF-8 or hold a zero byte: no program text can carry one, and cutting the text there
    // would name something else.
    static bool percentDecode(String& text);

private:
    // Derives folder, name and kind from the parts.
    void updatePath();
    // The host, then ":" and the port when there is one.
    void appendHostAndPort(String& out) const;

    String protocol;
    String host;
    uint16 port = 0;
    String file;
    String user;
    String password;
};
