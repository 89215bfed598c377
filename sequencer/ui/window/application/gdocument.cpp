/*
 * Keeps a document's title, modified flag and counted path, and gives plain answers for the hooks
 * that derived documents override. Finding and closing the window goes through the desktop, which
 * looks it up by its model, so a document stores no window pointer.
 */
#include "sequencer/ui/window/application/gdocument.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER(GDocument, CmObject, 0)

GDocument::GDocument() = default;

GDocument::GDocument(const GDocument& other) : CmObject(other), title(other.title), modified(other.modified) {
    // `path` is still null here, so this only adds a reference. Called from a constructor, it runs
    // this class's `setPath`, not an override.
    setPath(other.path);
}

GDocument::~GDocument() {
    // Comes first, while the title and path are still intact.
    if (GApplication* application = GApplication::instance()) application->documentDestroyed(this);
    if (path) path->release();
}

void GDocument::setTitle(const ConstString& text) {
    title = text;
}

const String& GDocument::getTitle() const {
    return title;
}

void GDocument::setPath(FNPath* newPath) {
    if (newPath == path) return;
    // Taking the new reference before dropping the old one keeps `newPath` alive even if the old
    // path held it.
    if (newPath) newPath->addRef();
    if (path) path->release();
    path = newPath;
}

FNPath* GDocument::getPath() const {
    return path;
}

bool GDocument::getDefaultPath(FNPath& out) const {
    if (path) {
        out.assign(*path);
        return true;
    }
    // Restores into a local path, so a failure leaves `out` untouched.
    FNPath stored(FPath::kFolder);
    if (!stored.restoreDefaultPath(kDefaultFolderKey)) return false;
    out.assign(stored);
    return true;
}

void GDocument::setModified(bool state) {
    modified = state;
}

bool GDocument::canBeSaved() const {
    return modified;
}

void GDocument::clearModified() {
    modified = false;
}

UWindow* GDocument::getWindow() const {
    UDesktop* desktop = UDesktop::instance();
    return desktop ? desktop->findWindowByModel(nullptr, const_cast<GDocument*>(this)) : nullptr;
}

void GDocument::closeWindow() {
    // The window may hold the last reference to its model: keep this document until the close
    // is through.
    addRef();
    if (UWindow* window = getWindow()) window->close();
    release();
}

bool GDocument::activate() {
    return true;
}

bool GDocument::deactivate() {
    return true;
}

bool GDocument::canClose() {
    return true;
}

UWindow* GDocument::openWindow(int32) {
    return nullptr;
}

bool GDocument::getCreatorText(String&) const {
    return false;
}
