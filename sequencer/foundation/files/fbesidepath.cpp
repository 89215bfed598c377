#include "sequencer/foundation/files/fbesidepath.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"

String besideName(const FPath& target, const char8* suffix, bool hidden) {
    String name(hidden ? u"." : u"");
    name.append(target.getName());
    if (suffix) name.append(suffix);
    return name;
}

FNPath besidePath(const FNPath& target, const char8* suffix, bool hidden) {
    FNPath beside(target);
    beside.setName(besideName(target, suffix, hidden).text16());
    return beside;
}
