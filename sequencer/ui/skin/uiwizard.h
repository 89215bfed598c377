// `UIWizard`: the skin loader, in its least form: the four steps the application takes to
// load a skin (prepare, load a description from a path, apply its resources, finish), with the
// error and context texts of a failed load. The skin description reader and the view factory
// come with the skin issues, which derive from or replace it.
//
// One loader per process: `instance` makes the base loader on first use; tests and the skin
// layer install their own with `setInstance`. The application deletes the instance at shutdown
// (`destroyInstance`). Objects that follow the skin (`USkinListener`) register with the loader
// and are told after every load. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class FNPath;
class IController;
class UIDescription;
class UIViewElement;
class UScheme;
class USkinListener;
class UView;

class UIWizard : public CmObject {
public:
    FOBJECT_TYPE(UIWizard, CmObject)

    UIWizard() = default;
    ~UIWizard() override;
    UIWizard(const UIWizard&) = delete;
    UIWizard& operator=(const UIWizard&) = delete;
    CmObject* clone() const override { return nullptr; }

    // The loader; made on first use unless one was installed.
    static UIWizard* instance();
    // Installs a loader (the caller's reference goes to the process); null drops the one there.
    // The skin listeners of the loader replaced are handed to the new one.
    static void setInstance(UIWizard* wizard);
    // Releases the instance and clears the pointer.
    static void destroyInstance();
    // The loader when one exists; never makes one.
    static UIWizard* current();

    // Readies the loader for a new description: forgets the last errors.
    virtual void prepare();
    // Loads the description at path; false with the error text (and, where the loader knows
    // where it stopped, the context text). The base loader reads no descriptions yet.
    virtual bool load(const FNPath& path);
    // Puts the loaded description's resources in force: registers its cursors by name.
    virtual void apply();
    // Ends the load: the loaded skin is in force, and every skin listener is told
    // (notifySkinListeners) so that it takes again what it took from the skin. A loader that
    // overrides it calls this one.
    virtual void finish();
    // The loaded description, null while none loaded.
    virtual UIDescription* getDescription() { return description; }
    // Installs a description (a reference is taken; null drops the one there).
    void setDescription(UIDescription* loaded);
    // A new view built from the template of that name ("SyncDialog") with the controller, which
    // its controls bind to by value name; element, when given, describes the placeholder the
    // view replaces. Null when no template of that name exists, which is every name while skin
    // descriptions are not read: the base loader answers null.
    virtual UView* createView(const char8* templateName, UIViewElement* element, IController* controller);

    // Listeners are told in the order they registered; not owned, registered once per call.
    void addSkinListener(USkinListener* listener);
    void removeSkinListener(USkinListener* listener);
    // Calls skinChanged of every registered listener (after a load or reload).
    void notifySkinListeners();

    // The scheme a skin names: a registered scheme class, else "main" the default scheme and
    // "dialog" the dialog scheme; null for anything else and for an empty name.
    static UScheme* findScheme(const char8* name);
    // The element type of a frame style keyword ("workarea", "dialogframe", "groupframe",
    // "toptab-inactive", "separator", "menuarrow", "solidrect", "solidroundrect", "framerect",
    // "frameroundrect", "invisible", "mousedowntrue", "wheelmovetrue"; exact); false (out
    // unchanged) for any other text.
    static bool parseFrameStyle(const char8* keyword, int32& out);

    const String& getErrorText() const { return errorText; }
    const String& getContextText() const { return contextText; }

protected:
    String errorText;
    String contextText;
    UIDescription* description = nullptr;

private:
    std::vector<USkinListener*> skinListeners;
};
