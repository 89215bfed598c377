// `UIWizard`: the skin manager. It owns the current skin description (`UIDescription`), loads it
// from a skin folder or a skin package ("skin.xml" and the description files it includes),
// merges description text that components bring along, reloads it on the message
// "ReloadDescription", and keeps what the skin's conditional content depends on: the condition
// names and the stack of skin variables. Objects that follow the skin (`USkinListener`) are told
// after a load. The same object builds views from the description's templates.
//
// `getDescription` never answers null: without a skin it is an empty description, made on first
// use and kept.
//
// One global skin manager per process: `instance` makes it on first use; tests and the skin
// layer install their own with `setInstance`. The application deletes it at shutdown
// (`destroyInstance`). Components may make private skin managers holding only their own
// description text. One skin manager at a time is current (`current`): the first one made while
// none is, in practice the global one; lookups of other parts that are not given a skin manager
// use it. Main thread only; nothing is locked.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <cstdint>
#include <string>
#include <vector>

class FFileSystem;
class FMessage;
class FNPath;
class FPath;
class FRect;
class FStream;
class FUnknown;
class FVFileSystem;
class IController;
class UBitmap;
class UColor;
class URect;
class UValue;
class UIDescription;
class UIElement;
class UIRenderElement;
class UIRadioGroupElement;
class UISwitchElement;
class UITemplateElement;
class UIViewElement;
class UScheme;
class USkinListener;
class UView;

// A skin variable: a loop counter of a "for" (an integer) or a value of a "mutable" (a text),
// visible to the skin while the children of its element are built.
class UIWizardVariable : public CmObject {
public:
    FOBJECT_TYPE(UIWizardVariable, CmObject)

    UIWizardVariable(const char8* name, int32 value) : name(name ? name : ""), number(value) {}
    UIWizardVariable(const char8* name, const char8* value)
        : name(name ? name : ""), text(value ? value : ""), isText(true) {}
    CmObject* clone() const override { return new UIWizardVariable(*this); }

    const std::string& getName() const { return name; }
    bool hasText() const { return isText; }
    int32 getInt() const { return number; }
    void setInt(int32 value) {
        number = value;
        isText = false;
    }
    // The value as the skin sees it: an integer as its decimal digits, a text as it stands.
    std::string getValueText() const;

private:
    UIWizardVariable(const UIWizardVariable&) = default;

    std::string name;
    std::string text;
    int32 number = 0;
    bool isText = false;
};

class UIWizard : public CmObject {
public:
    FOBJECT_TYPE(UIWizard, CmObject)

    // The message that makes the skin manager re-read its skin (reloadDescription).
    static constexpr const char8* kReloadDescription = "ReloadDescription";
    // The description file of a skin package.
    static constexpr const char8* kPackageDescription = "skin.xml";
    // Includes nest this deep at most: the skin file is read at depth 0, an include one deeper
    // than the file that names it, and a file at this depth fails the load.
    static constexpr int32 kMaxParseDepth = 3;
    // A compressed skin file is decompressed into memory up to this size; a larger one fails
    // the load like a file that does not parse.
    static constexpr int64 kMaxDecompressedSize = 64 * 1024 * 1024;
    // The error texts of the skin manager itself.
    static constexpr const char16* kSkinNotFound = u"Skin file \n\n'%s'\n\nnot found";
    static constexpr const char16* kInvalidSkinFile = u"Invalid Skin File!";
    static constexpr const char16* kSkinFileTooLarge = u"Skin file too large!";
    static constexpr const char16* kValidationFailed = u"Skin validation failed: ";
    // The view attributes the builder sets: the "embedded" properties of the view's element and
    // the two parts of its "command".
    static constexpr const char8* kPropertyCollectionAttribute = "PropertyCollection";
    static constexpr const char8* kCommandCategoryAttribute = "commandCategory";
    static constexpr const char8* kCommandNameAttribute = "commandName";
    // The condition name that is always defined (never stored, never removed).
    static constexpr const char8* kBuiltInCondition = "WINDOWS";

    // Becomes the current skin manager when none is.
    UIWizard();
    // Stops being current (and global); the listeners are not told.
    ~UIWizard() override;
    UIWizard(const UIWizard&) = delete;
    UIWizard& operator=(const UIWizard&) = delete;
    CmObject* clone() const override { return nullptr; }
    // "ReloadDescription" reloads (handled whatever the outcome); other messages are not handled.
    int32 handleMessage(FMessage* message) override;

    // The global skin manager; made on first use unless one was installed.
    static UIWizard* instance();
    // Installs a global skin manager (the caller's reference goes to the process); null drops the
    // one there. The skin listeners and the conditions of the one replaced are handed to the new
    // one, which also becomes current when the replaced one was (or none was).
    static void setInstance(UIWizard* wizard);
    // Releases the global skin manager and clears the pointer. Its skin listeners wait for the
    // next global one, which tells them from then on.
    static void destroyInstance();
    // The current skin manager, else the global one when it exists; never makes one.
    static UIWizard* current();
    // Makes wizard the current skin manager (null: none) and answers the one that was; a
    // component that builds from a private skin manager sets it back afterwards.
    static UIWizard* setCurrent(UIWizard* wizard);

    // Readies the skin manager for a new load: forgets the last errors.
    virtual void prepare();
    // Loads and installs the skin at path: a description file ("*.xml", read with the files
    // beside it) or a skin package (a resource archive holding "skin.xml"). False with the
    // error text (and, for a parse error, the context "Line %d"); the current description stays
    // as it was then. The skin listeners are not told: the caller does (finish).
    virtual bool loadSkin(const FNPath& path);
    // How a skin path is read: a description file ("*.xml") through a file system over its
    // folder (descriptionPath takes the file's name), a resource archive through a file system
    // over the archive (descriptionPath "skin.xml"). Null for a path that does not exist (error,
    // when given, names it), for any other file type (error untouched) and for a file system
    // that cannot be used ("Invalid Skin File!"). The caller gets the reference.
    FVFileSystem* openSkinFileSystem(const FNPath& path, FPath& descriptionPath, String* error);
    // Reads one description file of the file system with its includes: an include with a folder
    // part that is not absolute lies beside the file naming it, any other from the root of the
    // file system. Null when the file does not open or parse, when an include fails, and at
    // depth kMaxParseDepth or more; the error texts then tell why. A skin file is read against a
    // copy of the default scheme, which takes the skin's scheme entries only once the whole skin
    // has been read: one that fails leaves the look as it was. The caller gets the reference.
    UIDescription* parseDescription(FFileSystem* fileSystem, const FPath& file, int32 depth);
    // Loads and installs a skin package held in memory: a resource archive whose "skin.xml" is
    // read with its includes. False (the current description stays) when it does not open or
    // parse.
    bool loadSkinPackage(FStream* stream);
    // Parses size bytes of description text (no includes, no files) and installs the result with
    // its templates prepared. False with the reader's error texts (the current description stays).
    bool loadSkinText(const char8* data, int32 size);
    // Parses description text a component carries and merges it into the current description,
    // or installs it when there is none (its "onLoad" script runs; presets and cursors are not
    // loaded on this path). Text that does not parse is dropped without a trace.
    void addDescription(const char8* text);
    // Parses description text and answers the first template of its templates section; only
    // then is the text merged like addDescription. Null (nothing merged) without a template. The
    // caller builds from it, then calls removeTemplate and deletes the element.
    UITemplateElement* addTemporaryTemplate(const char8* text);
    // Takes the element out of the current description's templates section (the caller owns it
    // then); nothing without a description.
    void removeTemplate(UIElement* element);
    // Shows "Skin validation failed: " with the error text and, on a line of its own, the error
    // context.
    void showValidationError();
    // Reads the current description's source file again and installs the result, then applies
    // its scheme entries to the default scheme and tells the skin listeners. False (nothing
    // changed but the error texts) without a description, for a description that has no source
    // (text merged in code) and when the file does not parse.
    bool reloadDescription();
    // Puts the loaded description's resources in force: registers its cursors by name and builds
    // its resources in advance.
    virtual void apply();
    // Ends the load: every skin listener is told (notifySkinListeners). A skin manager that
    // overrides it calls this one.
    virtual void finish();
    // The current description; while none is loaded (or after setDescription(null)) an empty one
    // made on first use and kept (not installed: its "onLoad" does not run). Never null.
    virtual UIDescription* getDescription();
    // Installs a description (a reference is taken; null drops the one there): its presets are
    // loaded, its "onLoad" script runs and its cursors are registered.
    void setDescription(UIDescription* loaded);
    // A new view built from the template of that name ("SyncDialog") with the controller, which
    // its controls bind to by value name; element, when given, describes the placeholder the
    // view replaces (its size, attach flags and name win over the template's). The caller gets
    // the reference. Null when the description has no template of that name (an empty one, while
    // no skin is installed, has none). The base builds from the description's templates (see
    // createViewFromTemplate); a skin manager that builds its views otherwise overrides this.
    virtual UView* createView(const char8* templateName, UIViewElement* element, IController* controller);
    // The view of the template of that name, built through createView, bound to controller
    // (null: controls bind to no values and named placeholders make nothing). Each element
    // becomes a view: first the controller's createView(element name, element) is asked, else
    // an element with a "template" property places that template (its size, attach flags and
    // name win), else the view class registry (`UViewClass`) makes the element's class; an
    // unknown class makes nothing. A control binds to the controller's value named by its
    // element's "value" property, else by its name. An element with a "controller" property
    // binds itself and its children to the object the controller hands out under that name
    // (left out when there is none); one with a "condition" property (a condition expression, see
    // evaluateCondition; "!" in front negates it) is built only while it holds. Each child view
    // goes through the controller's onViewCreated before it is added (a view other than the one
    // offered comes with a reference for the builder, which then releases the one offered; null
    // adds none), and each view through onViewBuilt once its children are in. Templates nest 16
    // deep at most, so a template placing itself ends. When parent is given the view is also
    // added to it as its last subview; either way the caller receives a reference of its own
    // (release it when done with the pointer). Null when there is no such template.
    UView* createViewFromTemplate(const char8* templateName, IController* controller,
                                  UView* parent = nullptr);
    // The bitmap resource of that name in the current description; null without one.
    UBitmap* findBitmap(const char8* name, int32 flags = 0) const;

    // Listeners are told in the order they registered; not owned, registered once per call.
    void addSkinListener(USkinListener* listener);
    void removeSkinListener(USkinListener* listener);
    // Unregisters listener from the global skin manager, or from those waiting for one.
    static void forgetSkinListener(USkinListener* listener);
    // Calls skinChanged of every registered listener (after a load or reload), then has every
    // window of the desktop drawn again.
    void notifySkinListeners();

    // The scheme a skin names: a registered scheme class, else "main" the default scheme and
    // "dialog" the dialog scheme; null for anything else and for an empty name.
    static UScheme* findScheme(const char8* name);
    // The element type of a frame style keyword ("workarea", "dialogframe", "groupframe",
    // "toptab-inactive", "separator", "menuarrow", "solidrect", "solidroundrect", "framerect",
    // "frameroundrect", "invisible", "mousedowntrue", "wheelmovetrue"; exact); false (out
    // unchanged) for any other text.
    static bool parseFrameStyle(const char8* keyword, int32& out);

    // The message of the last parse ("Unexpected Tag!", ...), empty after a good one.
    const String& getErrorText() const { return errorText; }
    // Where the last parse stopped, "Line %d"; set after every parse.
    const String& getContextText() const { return errorContext; }

    // Condition names the skin's "variant", "include" and "condition" texts test ("notepad",
    // "LEGACY_FONTS"). Names compare exactly and case-sensitively; adding a defined name
    // stores nothing.
    void addCondition(const char8* name);
    // Removes the first entry of that name; nothing when there is none.
    void removeCondition(const char8* name);
    // True for a stored name and for "WINDOWS".
    bool isConditionDefined(const char8* name) const;
    // A condition expression: words separated by white space, read left to right without
    // precedence. "NOT" toggles the negation of the next name, "AND", "OR" and "XOR" set the
    // operator that combines it with the result so far (a later operator replaces a pending
    // one); without an operator a name's value replaces the result. A name's variables are
    // substituted first; with a controller it holds when checkControllerCondition or
    // isConditionDefined says so, else when isConditionDefined does. An empty expression is
    // false; an operator at the end does nothing.
    bool evaluateCondition(const char8* expression, IController* controller);
    // Asks the controller: a name without "/" goes to its condition query; "a/b/c" walks the
    // child controllers "a" and "b" (pieces trimmed) and asks the last one for "c". False when a
    // child controller is missing.
    bool checkControllerCondition(const char8* name, IController* controller) const;

    // The pieces of a skin list ("a|b", "a/b/c", "pref:a:b"), each trimmed of white space;
    // an empty text gives one empty piece.
    static std::vector<std::string> splitPieces(const char8* text, char8 separator);
    // The controller interface of the child controller of that name (the controller's object
    // lookup), with a reference for the caller; null for none.
    static IController* findChildController(IController* controller, const char8* name);

    // Skin variables, pushed and popped by the view builder around the children of "for" and
    // "mutable" elements; the most recent is on top.
    void pushVariable(UIWizardVariable* variable);
    // Removes and deletes the top variable; nothing on an empty stack.
    void popVariable();
    UIWizardVariable* topVariable() const;
    int32 countVariables() const { return static_cast<int32>(variables.size()); }
    // Replaces the variables' names in text by their values, most recent variable first; each
    // occurrence is replaced once (the search goes on behind the value inserted, so a value
    // holding its own name ends). Text values are translated first when translate is set. With
    // no variables the text itself is answered; else the result lives in this skin manager's
    // buffer until its next substitution.
    const char8* substituteVariables(const char8* text, bool translate);

    // The view builder (uiviewbuilder.cpp).

    // Templates nest this deep at most (a "view" naming a template, "wallpaper", the "child" of
    // "mutable" and "scrollview"); a deeper one builds nothing, so a template reaching itself
    // ends.
    static constexpr int32 kMaxTemplateDepth = 16;
    // Builds a template into a new base view (view null; the caller gets the reference) or into
    // the view given (its subviews are removed first; the answer is that view). Null when the
    // templates nest too deep.
    UView* buildTemplate(UITemplateElement& element, IController* controller, UView* view);
    // Builds the children of an element into parent, kind by kind: row/column frames, variants
    // under their condition, child controllers, loops, condition scopes, mutable variables and
    // view elements; any other element is transparent.
    void buildChildren(UView* parent, UIElement& element, IController* controller);
    // Makes the view of one view element, applies the steps every view shares and adds it to
    // parent (when there is one, which then holds it; else the caller gets the reference). Null
    // when the kind builds nothing.
    UView* buildView(UView* parent, UIViewElement& element, IController* controller);

    // The object a view element's value name stands for, with a reference added; null for none.
    // The name's variables are substituted. The skin-defined values come first (`SkinValueRegistry`:
    // the controller's "local" ones, then those of no controller); then "a/b/c" walks the child
    // controllers "a" and "b" and asks the last one for "c", then the controller's own values and
    // objects under the whole name, and without a hit the "pref:" accessor.
    FUnknown* getValue(const char8* name, IController* controller);
    // A colour name, its variables substituted: a colour literal ("#RRGGBB", "#RRGGBBAA", "$"
    // HSL), else a colour index name of the default scheme, else one of its named colours.
    // False (out unchanged) for null and for a name none of them knows.
    bool resolveColor(const char8* name, UColor& out);
    // Builds the template and runs it as a modal dialog under the dialog scheme (when there is
    // one): the view fills the dialog with margin on every side (negative: the scheme's margin
    // metric), its size is the dialog's minimum, without a maximum. The dialog shows (and is
    // named by) title, else the template's "title", else the template's name. It gets the
    // controller. False when the template builds nothing; true once the dialog has run.
    bool runDialog(const char8* templateName, IController* controller, uint32 windowFlags,
                   const char16* title, int32 margin);
    // A base view with the single-child option and exactly one subview: the subview, taken out
    // (the container is released, the caller owns the subview). Any other view as it is.
    static UView* unwrapSingleChild(UView* view);
    // The kinds whose own views come later: each builds a plain view with the element's rect,
    // title and attach flags, so layouts keep their geometry.
    static bool isStandInKind(int32 kind);

protected:
    String errorText;
    String errorContext;
    UIDescription* description = nullptr;

private:
    // One description file with its includes (see parseDescription), read against the default
    // scheme installed now.
    UIDescription* readDescriptionFile(FFileSystem* fileSystem, const FPath& file, int32 depth);
    // parseDescription of the file, installed (setDescription) when it parses; then releases
    // the caller's reference to the file system. False (nothing installed) when it does not.
    bool installDescriptionFile(FFileSystem* fileSystem, const FPath& file);
    // The view of one element and, recursively, its children (see createViewFromTemplate).
    UView* buildElement(const UIViewElement& element, IController* controller, int32 depth);
    // The template's view placed where placeholder (may be null) says.
    UView* buildPlaced(const UIViewElement& found, const UIViewElement* placeholder, IController* controller,
                       int32 depth);

    std::vector<USkinListener*> skinListeners;
    std::vector<std::string> conditions;
    // The view of one element's kind; null for the kinds that build no view.
    UView* makeKindView(UIViewElement& element, IController* controller, FUnknown* value);
    // The "render" element's view: its template drawn off screen, cut by "clip", scaled by
    // "scale"; null when a step gives nothing.
    UView* makeRenderView(UIRenderElement& element, IController* controller);
    // The largest side a scaled "render" picture may have.
    static constexpr float kMaxRenderSide = 16384.0f;
    // A "switch": the scheme's, a transparent button, a text, blinking, icon or film-strip switch
    // by its title, bitmaps and "blink".
    UView* makeSwitch(UISwitchElement& element, IController* controller, UValue* value, const URect& frame);
    // A switch with a title: a transparent button with the icon, else a text switch (over the
    // controller's string value the title names, when it names one), else, for a plain push or
    // button without bitmap at the scheme's button height whose title names nothing, the scheme's
    // push button.
    // Registers the animations the switch's event attributes name as its event handlers
    // (`UIEventCollection`); animated is the bitmap they draw through (may be null). Script
    // events register nothing while the program has no script engine.
    void registerSwitchEvents(const UISwitchElement& element, UView& view, UBitmap* animated);
    UView* makeTitledSwitch(UISwitchElement& element, IController* controller, UValue* value,
                            const URect& frame, UBitmap* bitmap, UBitmap* icon);
    // A "radiogroup": one button per entry of a list value, else a group over its built children.
    UView* makeRadioGroup(UIRadioGroupElement& element, IController* controller, UValue* value,
                          const URect& frame);
    // The element's size rectangle, an empty width or height taken from the active scheme's
    // metric for the kind (buttons, check and radio boxes, scroll bars, text fields).
    FRect defaultSize(const UIViewElement& element) const;
    // The description's bitmap of that name, its variables substituted; null for an empty name.
    UBitmap* skinBitmap(const std::string& name);
    void buildRowColumn(UView* parent, UIElement& element, IController* controller);
    void buildLoop(UView* parent, UIElement& element, IController* controller);
    void buildMutable(UView* parent, UIElement& element, IController* controller);
    void buildSeparated(UView* parent, UIElement& element, IController* controller);
    void buildScrollView(UView* parent, UIElement& element, IController* controller);
    // Builds the children of the template of that name into parent (an empty description is
    // made when there is none); nothing without such a template or too deep.
    void buildTemplateChildren(UView* parent, const char8* name, IController* controller);

    std::vector<UIWizardVariable*> variables;
    std::string substitution;
    // How deep template builds nest now.
    int32 templateDepth = 0;
};
