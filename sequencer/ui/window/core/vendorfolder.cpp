/*
 * Keeps the name in a function-local static, built at first use, which getName and setName share.
 */
#include "sequencer/ui/window/core/vendorfolder.h"

#include "sequencer/base/strings/fstring.h"

namespace {

String& vendorFolderName() {
    static String name(u"Tolvane");
    return name;
}

} // namespace

const String& VendorFolder::getName() {
    return vendorFolderName();
}

void VendorFolder::setName(const char16* name) {
    vendorFolderName().assign(name ? name : u"");
}
