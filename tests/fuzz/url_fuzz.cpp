// URL texts (`FUrl`), as skins, settings, dropped items and plug-ins bring them: the input, read as
// UTF-8 (bytes that are not become replacement text), is parsed and its text form parsed again; a
// copy compares equal. The local path of a "file" URL never holds a zero character and is always
// absolute; only "file", "http" and "https" URLs are openable, and an openable http(s) host is
// short and free of blanks and control characters. The file part is percent-decoded (a decoded
// text holds every decoded byte, a refused one stays as it was) and encoding then decoding any
// text gives it back. The stored forms never hold the password, and reading them back gives the
// same parts.
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string bytesOf(const String& text) {
    return utf16ToUtf8(text.text16(), text.length());
}

void checkLocalPath(const FUrl& url) {
    String local;
    if (!url.getLocalFilePath(local)) return;
    if (local.isEmpty() || local.getChar16(0) != u'\\' || !url.isProtocol(u"file")) __builtin_trap();
    for (int32 i = 0; i < local.length(); ++i)
        if (local.getChar16(static_cast<uint32>(i)) == 0) __builtin_trap();
}

void checkOpenable(const FUrl& url) {
    if (!url.isOpenable()) return;
    if (url.isProtocol(u"file")) {
        String local;
        if (!url.getLocalFilePath(local)) __builtin_trap();
        return;
    }
    if (!url.isProtocol(u"http") && !url.isProtocol(u"https")) __builtin_trap();
    const String& host = url.getHost();
    if (host.isEmpty() || host.length() > 255) __builtin_trap();
    for (int32 i = 0; i < host.length(); ++i)
        if (host.getChar16(static_cast<uint32>(i)) <= u' ') __builtin_trap();
}

void checkStoredForms(FUrl& url) {
    FMemoryStream stream;
    {
        CmBinaryArchive archive(&stream, true);
        if (!url.save(archive)) __builtin_trap();
    }
    stream.rewind();
    FUrl loaded;
    {
        CmBinaryArchive archive(&stream, false);
        if (!loaded.load(archive)) __builtin_trap();
    }
    if (!loaded.getPassword().isEmpty() || loaded.getHost().compare(url.getHost()) != 0 ||
        loaded.getFile().compare(url.getFile()) != 0 || loaded.getPort() != url.getPort() ||
        loaded.getUser().compare(url.getUser()) != 0)
        __builtin_trap();

    FAttributes attributes;
    url.storeAttributes(attributes);
    if (attributes.contains("Password")) __builtin_trap();
    FUrl restored;
    restored.restoreAttributes(attributes);
    if (!restored.getPassword().isEmpty() || restored.getFile().compare(url.getFile()) != 0) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    String text;
    if (!text.fromUTF8(bytes.c_str())) text.assign(bytes.c_str());
    FUrl url(text.text16());
    String form;
    url.getText(form);
    // A host with an "@" or ":" of its own reads differently again, so the second parse is only
    // run, not compared.
    FUrl again(form.text16());
    String formAgain;
    again.getText(formAgain);

    checkLocalPath(url);
    checkOpenable(url);

    String file = url.getFile();
    const std::string encoded = bytesOf(file);
    std::string expected;
    FNFileSystem::percentDecode(encoded, expected, false);
    const bool decoded = FUrl::percentDecode(file);
    const std::string result = bytesOf(file);
    if (decoded && (result != expected || expected.find('\0') != std::string::npos)) __builtin_trap();
    if (!decoded && result != encoded) __builtin_trap();

    String plain = text;
    FUrl::percentEncode(plain);
    String back = plain;
    if (text.findNext(0, u'\0') < 0 && bytesOf(text).find('\0') == std::string::npos) {
        if (!FUrl::percentDecode(back) || bytesOf(back) != bytesOf(text)) __builtin_trap();
    }

    FUrl copy(url);
    if (!copy.isEqual(&url)) __builtin_trap();
    checkStoredForms(url);
    return 0;
}
