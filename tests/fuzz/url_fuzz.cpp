// URL texts (`FUrl`), as skins, settings and dropped items bring them: the input, read as UTF-8
// (bytes that are not become replacement text), is parsed, its text form taken and parsed again,
// its file part percent-decoded, and a copy compared with the original.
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
    FUrl::percentDecode(file);
    FUrl copy(url);
    if (!copy.isEqual(&url)) __builtin_trap();
    return 0;
}
