// `UIDescription`: one skin description, the tree of its elements under a "skin" root with six
// sections (header, resources, scheme, templates, scripts, definitions), and the lookups the UI
// asks for skin resources: bitmaps, bitmap collections and fonts, cursors, animations, property
// collections, tag lists, custom view settings, window composers, colours, defines, templates
// and scripts. Objects that resource elements describe are built on first request and kept in
// their elements, so every later request answers the same object.
//
// The description knows where its files live (a file system and the description file's path):
// bitmaps, cursors, presets and translations are read through that file system only. Included
// descriptions are merged into the including one and cease to exist.
//
// While the ordered-children skin loader option is on, the resources and templates sections are
// kept sorted by name and looked up by bisection; a section filled by code in another order is
// scanned instead. Lookups compare names exactly and answer the first match, null or false for
// none.
//
// Colour and bitmap resources carry colour-group bits: component flags "hue" 0x1, "sat" 0x2,
// "lum" 0x4, "sat25" 0x8, "lum25" 0x10, "sat50" 0x20, "lum50" 0x40, "sat75" 0x80, "lum75" 0x100
// and one group, "chassis" 0x10000 or "display" 0x20000.
//
// Reference counted; the skin manager owns the current one (`UIWizard::getDescription`). Main
// thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmContainer;
class FFileSystem;
class FPath;
class FStream;
class String;
class UBitmap;
class UBitmapCollection;
class UBitmapFont;
class UColor;
class UCursor;
class UCustomViewSettings;
class UIBitmapCollectionElement;
class UIBitmapElement;
class UIElement;
class UISchemeElement;
class UISkinElement;
class UIScript;
class UIViewElement;
class UPoint;
class UPropertyCollection;
class UTagList;
class UView;

class UIDescription : public CmObject {
public:
    FOBJECT_TYPE(UIDescription, CmObject)

    // An empty tree, no file system, an empty path.
    UIDescription();
    UIDescription(const UIDescription&) = delete;
    UIDescription& operator=(const UIDescription&) = delete;
    ~UIDescription() override;

    // Descriptions are not copied: a copy would share the tree.
    CmObject* clone() const override { return nullptr; }

    // The root of the tree; never null.
    UISkinElement& getRoot() const { return *root; }

    // Where the description's files are: a reference on fileSystem is kept (null: no files), the
    // path is copied (null: empty).
    void setSource(FFileSystem* fileSystem, const FPath* path);
    // Borrowed; null for a description without files.
    FFileSystem* getFileSystem() const { return fileSystem; }
    // The description file; its name names the scripts.
    const FPath& getPath() const { return *path; }

    // Moves the header, templates, resources, scheme and definitions of other into this
    // description and releases other (whose scripts and other elements go with it). The caller
    // holds no other reference on other. Null does nothing.
    void merge(UIDescription* other);
    // Prepares every "template" of the templates section (size expressions and the like).
    void prepareTemplates();
    // Runs the "onLoad" script when there is a script engine; there is none yet.
    void runOnLoad();

    // The header, scheme and resources sections; never null.
    UIElement& getHeader() const;
    UISchemeElement& getScheme() const;
    UIElement& getResources() const;
    // The value of the first header "info" of that name, else the path of the first header
    // bitmap of that name; false (out unchanged) when there is neither.
    bool getHeaderText(const char8* name, String& out) const;
    // True when the scheme section has entries.
    bool hasSchemeEntries() const;

    // The colour of the scheme section's first colour entry of that exact name; false (out
    // unchanged) when there is none.
    bool findColor(const char8* name, UColor& out) const;
    // That entry's colour; a new colour entry (group 0) at the end of the section when there is
    // none.
    void setColor(const char8* name, const UColor& colour);

    // Templates: the element of that name in the templates section, when it is a "template"
    // (or a view element added by addTemplate); null otherwise.
    UIViewElement* findTemplate(const char8* name) const;
    // Adds a view element built in code as a template (the description takes ownership; null or
    // an element with a parent is refused, answer null); a template of the same name is replaced
    // and destroyed. For skins built in code until every template comes from skin files.
    UIViewElement* addTemplate(UIViewElement* element);
    int32 countTemplates() const;

    // The value of the first "define" of that name in the definitions section; false (value
    // unchanged) when there is none.
    bool findDefine(const char8* name, int32& value) const;
    // Sets the value of the first "define" of that name, adding one at the end when there is
    // none. For skins built in code.
    void setDefine(const char8* name, int32 value);

    // The first resource element of that kind (`UIElement::isKindOf`) and exact name; null when
    // there is none.
    UIElement* findResource(int32 kind, const char8* name) const;
    // The bitmap-family resource of that name; null when there is none.
    UIBitmapElement* findBitmapElement(const char8* name) const;
    // The bitmap of the bitmap resource of that name (borrowed, kept by its element), built on
    // first request; null for a null or empty name, when there is none and when it cannot be
    // built. flag is handed to the lookups of derived bitmaps.
    UBitmap* findBitmap(const char8* name, int32 flag) const;
    // The element's bitmap (borrowed), built on first request; null when it cannot be built.
    UBitmap* getBitmap(UIBitmapElement* element, int32 flag) const;
    // The header bitmap "Preview-Bitmap" (borrowed); null without one.
    UBitmap* getPreviewBitmap() const;
    // The collection of the "bitmapcollection" resource of that name (borrowed); null when there
    // is none or none of its bitmaps can be built.
    UBitmapCollection* findBitmapCollection(const char8* name) const;
    // The collection of the "propertycollection" resource of that name (borrowed), built on
    // first request from its properties whose condition holds; null when there is none or no
    // property qualifies.
    UPropertyCollection* findPropertyCollection(const char8* name) const;
    // A new animation (the caller's reference) of the "animation" resource of that name: over
    // the film strip its "bitmap" names, for owner, with the play mode and direction of its
    // "mode" flags. Without such a resource, the built-in names "blend" and "rotate" over target, an animated
    // bitmap (ublendanimation.h); otherwise null.
    CmObject* createAnimation(const char8* name, UView* owner, CmObject* target) const;
    // New custom view settings (the caller's reference) of the "customsettings" resource of that
    // name, with its "customitem" children in order; null when there is none.
    UCustomViewSettings* findCustomSettings(const char8* name) const;
    // The font of the "bitmapfont" resource of that name (borrowed), built on first request; null
    // when there is none or its bitmap cannot be found.
    UBitmapFont* findBitmapFont(const char8* name) const;
    // A new tag list (the caller's reference) of the "taglist" resource's items; null when there
    // is none or it has no items.
    UTagList* findTagList(const char8* name) const;
    // A new tag list (the caller's reference) of the element's "item" children; null without one.
    static UTagList* tagListOfItems(const UIElement& element);
    // The compiled script of that name; null without a script engine (there is none yet).
    UIScript* findScript(const char8* name) const;
    // The first bitmap resource whose built bitmap is bitmap forgets it: the element's reference
    // passes to the caller, the next request reads it again. False when none holds it.
    bool forgetBitmap(UBitmap* bitmap);

    // The bits of a "group" attribute: the first group keyword found ("chassis", then
    // "display") plus every component keyword found; keywords count as whole words only, not
    // preceded or followed by a letter or "-" (a digit or any other sign may touch them).
    static int32 parseGroup(const char16* text);
    // The bits of the first group keyword ("chassis", then "display") that text holds as a
    // whole word; 0 for none. Component keywords name no group.
    static int32 matchGroupKeyword(const char16* text);
    // The keyword of exactly that group or component value; empty when there is none.
    static void getGroupKeyword(int32 value, String& out);

    // Adds a cursor resource built in code: its file (a cursor file, or whatever else the
    // resource holds) and, for a resource that is a bitmap, the bitmap with its hot spot. Both
    // may be null; the description keeps a reference on each.
    void addCursor(const char8* name, FStream* file, UBitmap* bitmap, const UPoint& hotSpot);
    // Makes the skin's cursors known by name, so they win over the built-in ones: the "cursor"
    // elements of the scheme and then the resources section (read through the file system;
    // none without one), then the cursors added in code. A cursor that cannot be built is left
    // out. Answers how many were registered.
    int32 registerCursors();
    // The skin's cursor of that name (borrowed): a "cursor" resource built on first request,
    // else one registerCursors made from a cursor added in code, else the built-in cursor of
    // that name; null when there is none.
    UCursor* findCursor(const char8* name) const;

    // The "include" files of the header whose condition holds (the global skin manager decides;
    // without one every include counts), as new file paths appended to list (`FPath`, the
    // caller releases them); answers how many are in the list.
    int32 collectIncludes(CmContainer& list) const;
    // The same for the "translations" files, without conditions.
    int32 collectTranslations(CmContainer& list) const;
    // Hands the skin's translation files to the translator; nothing without a file system.
    void loadTranslations();
    // How many translation files loadTranslations has read and handed over so far.
    int32 countLoadedTranslations() const { return loadedTranslations; }
    // Reads the skin's "preset" files and tests what they hold; nothing without a file system.
    // There is no preset pool yet, so nothing is kept. Answers how many presets were found
    // sound.
    int32 loadPresets();
    // Builds the resources in advance: bitmaps, bitmap collections, cursors, bitmap fonts and
    // the preview bitmap; "temporary" bitmaps are read and let go again.
    void preloadResources();

private:
    struct CodeResources;

    UIElement* findOrdered(UIElement& section, int32 kind, const char8* name) const;
    // The element's collection, built on first request from its bitmaps.
    UBitmapCollection* buildCollection(UIBitmapCollectionElement& element) const;

    UISkinElement* root;
    FFileSystem* fileSystem = nullptr;
    FPath* path;
    CodeResources* code;
    int32 loadedTranslations = 0;
};
