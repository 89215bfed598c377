#include "sequencer/foundation/modules/fservicetable.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fservicemanager.h"

#include <string>

namespace {

// A web address the table offers as a link.
bool isValidUrl(const ConstString& url) {
    return url.startsWith(ConstString(u"http://"), ConstString::kCaseInsensitive) ||
           url.startsWith(ConstString(u"https://"), ConstString::kCaseInsensitive) ||
           url.startsWith(ConstString(u"www."), ConstString::kCaseInsensitive);
}

bool isValidMailAddress(const ConstString& address) {
    String text(address);
    if (text.startsWith(ConstString(u"mailto:"))) text.remove(0, 7);
    int32 at = text.findNext(0, u'@');
    return at > 0 && at < text.length() - 1 && text.findNext(at + 1, u'@') < 0 && text.findNext(0, u' ') < 0;
}

// The module's folder as the user's system writes it (not the program's internal form), without
// a trailing separator.
String folderWithoutSeparator(const FPath* path) {
    if (!path) return String();
    std::string native;
    const std::string::size_type slash =
        FNFileSystem::toNativePath(path, native) ? native.rfind('/') : std::string::npos;
    if (slash == std::string::npos) {
        // Not a file of this system (an archive entry, a bare name): the folder as the path has it.
        String folder(path->getFolder());
        if (folder.endsWith(ConstString(u"\\"))) folder.remove(folder.length() - 1);
        return folder;
    }
    native.erase(slash == 0 ? 1 : slash);
    String folder;
    folder.fromUTF8(native.c_str());
    return folder;
}

} // namespace

const char16* FServiceTable::kFailedText = u"The Component failed to initialize!";

namespace {

FTranslatedString failedText = {FServiceTable::kFailedText, nullptr};

} // namespace

FServiceTable::FServiceTable(FServiceManager& manager, IActions* actions)
    : manager(manager), actions(actions) {
    manager.collectComponents(rows);
}

FComponentDescription* FServiceTable::getRow(int32 row) const {
    if (row < 0 || row >= countRows()) return nullptr;
    return rows[size_t(row)];
}

const char16* FServiceTable::getColumnTitle(int32 column) {
    static const char16* titles[kColumnCount] = {u"Active", u"Name",    u"Vendor",  u"File",
                                                 u"Path",   u"Website", u"Contact", u"Version"};
    return column >= 0 && column < kColumnCount ? titles[column] : u"";
}

String FServiceTable::getCellText(int32 row, int32 column) const {
    FComponentDescription* description = getRow(row);
    if (!description) return String();
    switch (column) {
    case kNameColumn:
        return description->getName();
    case kVendorColumn:
        return description->getVendor();
    case kFileColumn:
        return description->getModuleName();
    case kPathColumn:
        return folderWithoutSeparator(description->getModulePath());
    case kWebsiteColumn: {
        String url = description->getURL();
        if (url.startsWith(ConstString(u"http://"))) url.remove(0, 7);
        return url;
    }
    case kContactColumn: {
        String email = description->getEmail();
        if (email.startsWith(ConstString(u"mailto:"))) email.remove(0, 7);
        return email;
    }
    case kVersionColumn:
        return description->version;
    default:
        return String();
    }
}

bool FServiceTable::isChecked(int32 row) const {
    FComponentDescription* description = getRow(row);
    return description && description->isActive();
}

bool FServiceTable::click(int32 row, int32 column) {
    FComponentDescription* description = getRow(row);
    if (!description) return false;
    if (column == kActiveColumn) {
        if (description->isActive()) {
            description->setActive(false);
            if (!manager.stopService(description->getClassID())) description->setActive(true);
        } else {
            description->setActive(true);
            if (!manager.startService(description->getClassID())) {
                if (actions) actions->alert(FTranslatedString::get(failedText));
                description->setActive(false);
            }
        }
        manager.saveActiveFlags();
        return true;
    }
    if (column == kWebsiteColumn) {
        String url = description->getURL();
        if (actions && isValidUrl(url)) actions->openAddress(url);
    } else if (column == kContactColumn) {
        String email = description->getEmail();
        if (actions && isValidMailAddress(email)) actions->mailTo(email, description->getName());
    }
    return false;
}
