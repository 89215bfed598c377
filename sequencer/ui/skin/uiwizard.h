// `UIWizard`: the skin loader, in its least form: the four steps the application takes to
// load a skin (prepare, load a description from a path, apply its resources, finish), with the
// error and context texts of a failed load, and the view builder that makes view trees from the
// description's templates (createViewFromTemplate). It reads no skin files yet: a description
// built in code is installed with setDescription; a file reader will derive from it.
//
// `getDescription` never answers null: without a skin it is an empty description, made on first
// use. `createView` (by template name) answers null until skin descriptions are read.
//
// One loader per process: `instance` makes the base loader on first use; tests and the skin
// layer install their own with `setInstance`. The application deletes the instance at shutdown
// (`destroyInstance`). Objects that follow the skin (`USkinListener`) register with the loader
// and are told after every load. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <string>
#include <vector>

class FNPath;
class IController;
class UBitmap;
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
    // The skin listeners and the defines of the loader replaced are handed to the new one.
    static void setInstance(UIWizard* wizard);
    // Releases the instance and clears the pointer. Its skin listeners wait for the next loader
    // that becomes current, which tells them from then on.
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
    // The loaded description; while none is loaded (or after setDescription(null)) an empty one
    // made on first use, so that every caller gets a description to look names up in (and finds
    // none) or to add resources to. Never null.
    virtual UIDescription* getDescription();
    // Installs a description (a reference is taken; null drops the one there).
    void setDescription(UIDescription* loaded);
    // A new view built from the template of that name ("SyncDialog") with the controller, which
    // its controls bind to by value name; element, when given, describes the placeholder the
    // view replaces (its size, attach flags and name win over the template's). The caller gets
    // the reference. Null when the description has no template of that name (an empty one, while
    // no skin is installed, has none). The base builds from the description's templates (see
    // createViewFromTemplate); a loader that builds its views otherwise overrides this.
    virtual UView* createView(const char8* templateName, UIViewElement* element, IController* controller);
    // The view of the template of that name, built through createView, bound to controller
    // (null: controls bind to no values and named placeholders make nothing). Each element
    // becomes a view: first the controller's createView(element name, element) is asked, else
    // an element with a "template" property places that template (its size, attach flags and
    // name win), else the view class registry (`UIViewClasses`) makes the element's class; an
    // unknown class makes nothing. A control binds to the controller's value named by its
    // element's "value" property, else by its name. An element with a "controller" property
    // binds itself and its children to the object the controller hands out under that name
    // (left out when there is none); one with a "condition" property ("!" negates) is built only
    // while the skin defines that name or the controller's checkCondition answers true. Each
    // child view goes through the controller's onViewCreated before it is added (a view other
    // than the one offered comes with a reference for the builder, which then releases the one
    // offered; null adds none), and each view
    // through onViewBuilt once its children are in. Templates nest 16 deep at most, so a
    // template placing itself ends. When parent is given the view is also added to it as its
    // last subview; either way the caller receives a reference of its own (release it when done
    // with the pointer). Null when there is no such template.
    UView* createViewFromTemplate(const char8* templateName, IController* controller,
                                  UView* parent = nullptr);
    // The bitmap resource of that name in the current description; null without one.
    UBitmap* findBitmap(const char8* name, int32 flags = 0) const;

    // Listeners are told in the order they registered; not owned, registered once per call.
    void addSkinListener(USkinListener* listener);
    void removeSkinListener(USkinListener* listener);
    // Unregisters listener from the current loader, or from those waiting for one.
    static void forgetSkinListener(USkinListener* listener);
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

    // Skin conditions: named defines a skin description tests ("notepad", "LEGACY_FONTS").
    // Names compare exactly; defining a name twice keeps one entry.
    void addDefine(const char8* name);
    // The earlier name of addDefine, until its callers use that one.
    void define(const char8* name) { addDefine(name); }
    void undefine(const char8* name);
    bool isDefined(const char8* name) const;

protected:
    String errorText;
    String contextText;
    UIDescription* description = nullptr;

private:
    // The view of one element and, recursively, its children (see createViewFromTemplate).
    UView* buildElement(const UIViewElement& element, IController* controller, int32 depth);
    // The template's view placed where placeholder (may be null) says.
    UView* buildPlaced(const UIViewElement& found, const UIViewElement* placeholder, IController* controller,
                       int32 depth);

    std::vector<USkinListener*> skinListeners;
    std::vector<std::string> defines;
};
