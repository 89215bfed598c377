// Mail links (`FShellActions::mailTo`), as a module's description brings its contact address: the
// input up to its first line break is the address, the rest the subject, both read as UTF-8. A
// link opens exactly when the address passes the mail-address test, and what the opener gets is
// one "mailto:" argument whose address part holds no character a link reads as a delimiter or
// escape that was not percent-encoded, whose subject follows a single "?subject=", and which holds
// no control character or blank anywhere.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fshellactions.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> opened;

bool recordOpen(const std::vector<std::string>& argv) {
    opened.push_back(argv);
    return true;
}

String textOf(const std::string& bytes) {
    String text;
    if (!text.fromUTF8(bytes.c_str())) text.assign(bytes.c_str());
    return text;
}

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

void checkLink(const std::string& link) {
    static const std::string scheme = "mailto:";
    if (link.compare(0, scheme.size(), scheme) != 0) __builtin_trap();
    for (unsigned char c : link)
        if (c <= ' ' || c == 0x7F) __builtin_trap();
    const size_t query = link.find('?');
    const std::string address =
        link.substr(scheme.size(), query == std::string::npos ? std::string::npos : query - scheme.size());
    if (address.find('@') == std::string::npos) __builtin_trap();
    for (size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (c == '%') {
            if (i + 2 >= address.size() || !isHex(address[i + 1]) || !isHex(address[i + 2])) __builtin_trap();
            i += 2;
        } else if (std::strchr("#&/=?^`{|}", c)) {
            __builtin_trap();
        }
    }
    if (query != std::string::npos) {
        const std::string rest = link.substr(query);
        if (rest.compare(0, 9, "?subject=") != 0) __builtin_trap();
        if (rest.find_first_of("?&=#", 9) != std::string::npos) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = bytes.find('\n');
    const String address = textOf(bytes.substr(0, lineEnd));
    const String subject = textOf(lineEnd == std::string::npos ? std::string() : bytes.substr(lineEnd + 1));

    FShellActions::setSpawner(&recordOpen);
    opened.clear();
    const bool valid = FShellActions::isMailAddress(address.text16());
    const bool sent = FShellActions::mailTo(address.text16(), subject.text16());
    FShellActions::setSpawner(nullptr);
    if (sent != valid) __builtin_trap();
    if (opened.size() != (sent ? 1u : 0u)) __builtin_trap();
    if (sent) {
        const std::vector<std::string>& argv = opened.front();
        if (argv.size() != 2 || argv[0] != "xdg-open") __builtin_trap();
        checkLink(argv[1]);
    }
    return 0;
}
