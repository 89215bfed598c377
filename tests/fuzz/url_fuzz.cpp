// URL texts (`FUrl`), as skins, settings and dropped items bring them: the input, read as UTF-8
// (bytes that are not become replacement text), is parsed, its text form taken and parsed again,
// and a copy compared with the original. Its file part is percent-decoded: a decoded text holds
// every decoded byte (nothing cut at a zero byte), and a refused one stays as it was.
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/furl.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    String text;
    if (!text.fromUTF8(bytes.c_str())) text.assign(bytes.c_str());
    FUrl url(text.text16());
    String form;
    url.getText(form);
    FUrl again(form.text16());

    String file = url.getFile();
    const std::string encoded = utf16ToUtf8(file.text16(), file.length());
    std::string expected;
    FNFileSystem::percentDecode(encoded, expected, false);
    const bool decoded = FUrl::percentDecode(file);
    const std::string result = utf16ToUtf8(file.text16(), file.length());
    if (decoded && (result != expected || expected.find('\0') != std::string::npos)) __builtin_trap();
    if (!decoded && result != encoded) __builtin_trap();

    FUrl copy(url);
    if (!copy.isEqual(&url)) __builtin_trap();
    return 0;
}
