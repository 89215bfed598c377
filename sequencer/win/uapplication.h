// The application object's platform part: the order in which the program starts, runs its main
// loop and shuts down, the application's identity (name, version, build), its default File and
// Edit menus, the splash window, the warnings collected while a project loads, the skin
// choice, and the host interface it offers to plug-in modules.
//
// One instance per process, made by the application entry, which calls `run` and releases it.
// The constructor makes the UI controller (which makes the hidden frame and decides the
// single-instance hand-over); the destructor takes the process-wide objects down in order.
// The start-up runs the registered one-time procedures in three steps (levels up to 0 in
// `startup`, up to 99 in `run`, up to 100 in `finishStartup`); the first failure of the first two
// steps ends start-up without a window and the program quits. Derived applications fill in the
// hooks. Everything here runs on the main thread.
//
// From construction to destruction the application is also what the file, module and service
// code reaches as the application (`IApplicationServices`): their start-up messages go to the
// splash window, their alerts to an alert box, the news of each new component to
// `componentAdded`, and the host services answer modules with its name, version and build and
// post the documents modules open to it.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/win/iapplicationside.h"
#include "sequencer/win/ihostcontext.h"

#include <atomic>
#include <string>

struct EditionRow;
class CmContainer;
class CmLinkedList;
class FNPath;
struct FTaggedValue;
class FThread;
class IController;
class UController;
class UIViewElement;
class UKeyCode;
class UMenu;
class UMenuBar;
class UMenuItem;
class UToolTipHandler;
class UStringList;
class UView;
class UWindow;

class UApplication : public CmObject,
                     public IHostContext,
                     public IApplicationSide,
                     public IApplicationServices {
public:
    FOBJECT_TYPE(UApplication, CmObject)

    // The settings group and key of the last skin file.
    static constexpr const char8* kDefaultsGroup = "UApplication";
    static constexpr const char8* kLastSkinKey = "LastSkinfile";

    // What a derived application reports while its own start-up work runs after the procedures.
    enum StartupState { kStartupDone, kStartupBusy, kStartupFailed };

    // Command tags of the default menus.
    enum MenuTag : int32 {
        kNewTag = 1,
        kOpenTag,
        kCloseTag,
        kSaveTag,
        kSaveAsTag,
        kRevertTag,
        kQuitTag,
        kUndoTag,
        kRedoTag,
        kCutTag,
        kCopyTag,
        kPasteTag,
        kDeleteTag,
        kSelectAllTag,
        kSelectNoneTag,
        kAboutTag
    };

    // applicationMode: 1, separate top-level windows owned by the hidden frame (the only mode
    // built); name: the application's name, the translated "Application" when null.
    explicit UApplication(int32 applicationMode = 1, const char16* name = nullptr);
    ~UApplication() override;
    UApplication(const UApplication&) = delete;
    UApplication& operator=(const UApplication&) = delete;

    // The application object; null before the first is made and after it is destroyed.
    static UApplication* instance();
    int32 getApplicationMode() const { return applicationMode; }
    // The application folder: an empty path from construction on; nothing in the base sets it.
    const FNPath& getApplicationFolder() const { return *applicationFolder; }
    // The controller the constructor made; null when it made none.
    UController* getController() const { return controller; }

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }
    tresult requestService(const TUID& classId, void** obj) override;
    // "MenuSelect" with "Tag" 7 quits, 16 shows the about box; "MenuCanSelect" for them is handled.
    int32 handleMessage(FMessage* message) override;
    // The application object is never copied: null.
    CmObject* clone() const override { return nullptr; }

    // Called by the platform event handler after the frame was set up and the command line's
    // document was opened.
    virtual void started() {}
    // Start-up, then the main loop until quit is requested. Returns at once when quit was
    // requested before. The shut-down procedures run when the application goes.
    virtual void run();
    // Hook called by `run` after the language is chosen.
    virtual void onInitialize() {}
    // After the menus and the splash wait: runs the remaining start-up procedures up to level 100
    // (their failures are ignored), makes the program's folder the current one, waits while the
    // application's own start-up is busy (quitting when it failed) and closes the splash window.
    virtual void finishStartup();
    // Runs the start-up procedures of level 0; false when one of them failed.
    virtual bool startup();
    // Called when the application becomes active or inactive; true.
    virtual bool onActivate(bool active);

    // The default menu bar: File (New, Open..., Close, Save, Save As..., Revert, Quit) and Edit
    // (Undo, Redo, Cut, Copy, Paste, Delete, Select All, Select None). Owned by the caller.
    virtual UMenuBar* createMenuBar();
    // Tags 1-7 in the File menu, 8-15 in the Edit menu, 16 in the controller's menu bar.
    virtual UMenuItem* findMenuItem(int32 tag);
    virtual UMenu* getFileMenu() { return fileMenu; }
    virtual UMenu* getEditMenu() { return editMenu; }
    // One default scheme (also the dialog scheme) and the system colour scheme; true.
    virtual bool createSchemes();
    // Asked by loadSkin before it records a loaded skin; true.
    virtual bool canRecordSkin() { return true; }
    // The control of a skin's "control" element that no control class makes; null unless a
    // program overrides it.
    virtual UView* createControl(UIViewElement* element, IController* controller) {
        (void)element;
        (void)controller;
        return nullptr;
    }
    // Asked by the controller before it quits; true.
    virtual bool canQuit(int32 reason);
    // The session ends and cannot be refused (the display went away under the program): no
    // question may be asked and no window shown. Finishes what must not be lost; the program
    // exits right after it. The base does nothing.
    virtual void endSessionNow() {}

    const String& getName() const override;
    // Also keeps the name in the program's 8-bit code page (getName8).
    virtual void setName(const char16* text);
    const char8* getName8() const;
    // The frame window's title: the application name.
    virtual String getTitle() const;
    const String& getVersion() const override;
    const String& getBuild() const override;
    virtual void setVersion(const char16* version, const char16* build);
    virtual void setAppValue(int32 value);
    virtual int32 getAppValue() const;
    // The settings folder's name: the override when set, else the application name.
    static String getSettingsFolderName();
    static void setSettingsFolderName(const char16* name);
    // The version of the settings groups whose form follows the product (the colour groups'
    // "ColorGroupHandler"): a stored group of another version is discarded.
    static constexpr int32 kSettingsVersion = 2;
    virtual int32 getSettingsVersion() const { return kSettingsVersion; }

    // asSplash false: an alert with the application name; true: nothing here (the product opens
    // its splash window).
    virtual void showAbout(bool asSplash);
    // Closes and forgets a shown splash window.
    virtual void closeSplash();
    // The start-up message while a splash window is shown.
    void setSplashText(const char16* text) override;
    UWindow* getSplashWindow() const { return splashWindow; }
    // Takes the caller's reference: closeSplash closes the window, and a window's close ends
    // with its release.
    void setSplashWindow(UWindow* window) { splashWindow = window; }

    // Opens a document; the base opens nothing and answers false.
    virtual bool openDocument(const FNPath& path, int32 flags);
    // Opens a file of any kind with its project folder (null when none); the base opens it as a
    // document (openDocument(path, 0)). False for a null path.
    virtual bool openFile(const FNPath* path, const FNPath* projectFolder);
    // openDocument(entry, 0) for every FNPath of the list; true when one of them opened.
    virtual bool openDocuments(const CmContainer& list);
    // Whether openFile can take the file; none here.
    virtual bool canOpenFile(const FNPath& path);
    // An item dropped on the desktop: whether the application can open it (a path, or an object
    // the converters turn into one, such as a "file" URL, that canOpenFile takes), and opening it
    // (openFile without a project folder).
    virtual bool canOpenItem(FObject* item);
    virtual bool openItem(FObject* item, int32 flags);
    // The menu bar of the controller handles the key; false when it does not.
    virtual bool handleKey(const UKeyCode& key);
    // A document named on the command line or handed over by a second start: double quotes
    // removed, then openDocument(path, 0). The text is used only as a path.
    void openDocumentFromCommandLine(const char16* text);
    // An id that grows with every call (seconds * 1000 + the tick's milliseconds).
    static uint32 newUniqueId();

    virtual void requestQuit() { quitRequested = true; }
    // Also true once the controller quits.
    virtual bool isQuitRequested() const;

    // The edition configuration (the product's feature switches and limits), kept in the
    // process-wide edition store: the product hands its table over once at start-up and any
    // code asks by name afterwards. A name already present keeps its first value.
    virtual void loadEditionTable(const EditionRow* table, int32 count);
    // True when the value is 0, or when the name is not in the store.
    virtual bool isEditionValueOff(const char8* name) const;
    // 0 with the value copied out; 1 for a name not in the store, leaving value unchanged.
    virtual int32 getEditionValue(const char8* name, FTaggedValue& value) const;

    // While project loading collects limitation reports, records name once and queues text for
    // the message shown after loading; otherwise nothing (see limitationreports.h). Needs no
    // application object.
    static void reportLimitation(const char8* name, const ConstString& text);

    // Skins (the skin description manager and the skin manager): loads the skin at path and
    // records it as the last one; with showErrors failures are shown in alerts.
    bool loadSkin(const FNPath& path, bool showErrors);
    // The recorded last skin, else the skin manager's default, else its first skin.
    bool loadLastSkin(bool showErrors);

    // Warnings raised while a project is read, collected while on, shown by showWarnings.
    void setCollectWarnings(bool on) { collectingWarnings = on; }
    bool isCollectingWarnings() const { return collectingWarnings; }
    void addWarning(const char16* text);
    // Adds text once per name and load.
    void addUnsupportedDataWarning(const char8* name, const char16* text);
    // Adds the translated "not supported" message for the kind of data once per name.
    void addUnsupportedData(const char8* name, const char16* kindText, bool ignored);
    void clearWarnings();
    int32 countWarnings() const;
    // The warning at index, or null.
    const String* getWarning(int32 index) const;
    // Shows the warnings in an alert with "OK" and "Export Warnings", exports them to a text
    // file when asked, then clears them. document: the project that was read, or null.
    void showWarnings(const FNPath* document);
    // The rows of the warnings list for that many warnings: at least 10, at most 20.
    static int32 warningListRows(int32 count);
    // The export file's bytes: UTF-16 little endian with its byte-order mark, the header line
    // (name, " Warnings", today's date), the document's path when there is one, the lines of 54
    // "-" around the warnings, every line ending in CR LF.
    std::string warningsExportBytes(const FNPath* document) const;
    static constexpr int32 kMinWarningRows = 10;
    static constexpr int32 kMaxWarningRows = 20;
    static constexpr int32 kWarningListWidth = 600;
    static constexpr int32 kWarningRowHeight = 20;
    // The list's font is the active scheme's font of this index, this much larger.
    static constexpr int32 kWarningFontIndex = 6;
    static constexpr int32 kWarningFontGrowth = 8;
    // A new list view of the warnings in the order they were added, kWarningListWidth wide and
    // warningListRows × kWarningRowHeight high; with an active scheme (the override, else the
    // default scheme) its field has the scheme's colour 0 and its font that size. The caller owns
    // it.
    UStringList* createWarningList() const;

    // What the file, module and service code asks of the application (`IApplicationServices`).
    // A start-up message goes to setSplashText; an alert is an alert box with one button ("OK");
    // the product texts are getName, getVersion and getBuild; the language is the translation's
    // current one; documents are opened through openFile. The component news is
    // `componentAdded`, which does nothing here.
    void showStartupMessage(const ConstString& text) override;
    void showAlert(const ConstString& text) override;
    const char16* getProductText(int32 which) override;
    const char8* getLanguageCode() override;
    bool openDocumentNow(FPath* path, FPath* projectFolder) override;
    FUnknown* getUnknown() override { return static_cast<CmObject*>(this); }
    // The language code of the built-in texts (US English), the only language there is until
    // translation tables are loaded.
    static constexpr const char8* kBuiltInLanguage = "us";

    // Poll interval of the start-up state wait.
    static constexpr int32 kStartupPollMilliseconds = 100;
    // The least time the splash window stays, and the step of its wait.
    static constexpr int32 kMinimumSplashMilliseconds = 8000;
    static constexpr int32 kSplashPollMilliseconds = 20;

protected:
    // Loads the program's fonts and the schemes, chooses the language, notes the start of the splash time and
    // calls onInitialize.
    virtual void initialize();
    virtual void showSplash() { showAbout(true); }
    // Builds and installs the menu bar, then waits while the splash window is shown.
    virtual void installMenusAndWaitForSplash();
    virtual StartupState getStartupState() const;
    // The UI main loop; returns when quit is requested.
    virtual void runMainLoop();
    // The splash wait: until a mouse button or a modifier key is held now, or the least splash
    // time has passed since initialize.
    void waitForSplash();

    // Set by background start-up work: busy, done or failed; -2 while there is none.
    std::atomic<int32> startupState{-2};

private:
    // The application made last, until it goes (uapplicationinstance.cpp, below the window side, so
    // that the layers below the window system find the application without linking it).
    static void setInstance(UApplication* application);
    void loadSchemes();
    void chooseLanguage();

    int32 applicationMode = 1;
    bool quitRequested = false;
    bool collectingWarnings = false;
    FNPath* applicationFolder = nullptr;
    UMenu* fileMenu = nullptr;
    UMenu* editMenu = nullptr;
    UWindow* splashWindow = nullptr;
    FThread* mainThread = nullptr;
    CmLinkedList* warnings = nullptr;
    UController* controller = nullptr;
    // The tooltip handler this application made, when there was none.
    UToolTipHandler* tooltips = nullptr;
    uint32 splashStart = 0;
};
