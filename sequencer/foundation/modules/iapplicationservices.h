// What the file, module and service code needs of the application object, which lives in a
// higher area: start-up messages on the splash window, the news of a new component, the product
// texts, the frame window, the language, commands for modules, opening documents and the object
// that answers interface queries.
//
// The application registers its implementation at start-up with `setApplicationServices` and
// removes it (null) before it goes away; it is not owned. Without one, and for every operation an
// application leaves as it is, the answer is the neutral one given here. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class ConstString;
class FComponentDescription;
class FPath;

class IApplicationServices {
public:
    enum ProductText : int32 { kProductNameText = 0, kProductVersionText = 1, kProductBuildText = 2 };
    // The request to open a document: the message (or the command of a "ServiceAction"
    // message) and the key of its project folder; the document itself goes under "Path".
    static constexpr const char8* kOpenFileMessage = "OpenFile";
    static constexpr const char8* kProjectFolderKey = "ProjectDir";
    // What modules ask of the application by a posted message: "Command" names the request.
    static constexpr const char8* kServiceActionMessage = "ServiceAction";
    static constexpr const char8* kCommandKey = "Command";
    static constexpr const char8* kPathKey = "Path";

    virtual ~IApplicationServices() = default;

    // Shown on the splash window; an empty text clears it.
    virtual void showStartupMessage(const ConstString&) {}
    // An alert box with one button telling the user of a failure (the text is translated).
    virtual void showAlert(const ConstString&) {}
    virtual void componentAdded(FComponentDescription*) {}
    // The product name, version text or build text; null when there is none.
    virtual const char16* getProductText(int32) { return nullptr; }
    // The frame window in the multiple-document mode, else null.
    virtual void* getMainWindow() { return nullptr; }
    // The current language code ("en", "de", ...).
    virtual const char8* getLanguageCode() { return "en"; }
    // A command of the command manager run for a module; kResultFalse when there is none.
    virtual tresult runCommand(const char8*, const char8*, bool) { return kResultFalse; }
    // Whether documents are opened at once (true) or posted.
    virtual bool isReady() { return false; }
    // Opens the document (and its project folder, or null) at once; false when it did not open.
    virtual bool openDocumentNow(FPath*, FPath*) { return false; }
    // The path of the application's current document (borrowed), or null.
    virtual const FPath* getCurrentPath() { return nullptr; }
    // The application object as a provider of interfaces and receiver of posted messages; no
    // reference is added.
    virtual FUnknown* getUnknown() { return nullptr; }
};

void setApplicationServices(IApplicationServices* services);
IApplicationServices* getApplicationServices();
// Shortcuts that do nothing without application.
void showStartupMessage(const ConstString& text);
void showAlert(const ConstString& text);
