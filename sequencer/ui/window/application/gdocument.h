// `GDocument`: the document base of the application frame. A document has a title, a modified
// flag and a path (held with a reference of its own). The application keeps the open documents
// in its document list (`GApplication::addDocument`); a document that is destroyed while listed
// takes itself out of the list.
//
// The virtual operations are the hooks a concrete document (the project document) fills in; the
// base behaviour is the plain one each line states. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class FNPath;
class UWindow;

class GDocument : public CmObject {
public:
    CMOBJECT_CLASS(GDocument, CmObject)

    GDocument();
    // Copies the title and the modified flag and holds its own reference to the path.
    GDocument(const GDocument& other);
    GDocument& operator=(const GDocument&) = delete;
    // Tells the application that the document goes away, then releases the path.
    ~GDocument() override;
    CmObject* clone() const override { return new GDocument(*this); }

    virtual void setTitle(const ConstString& text);
    virtual const String& getTitle() const;
    // Adds a reference to path (null clears it) and releases the old one.
    virtual void setPath(FNPath* path);
    virtual FNPath* getPath() const;
    // A copy of the path; without one, the path stored under the default-path key
    // kDefaultFolderKey. False when neither is known (out is left as it was).
    virtual bool getDefaultPath(FNPath& out) const;
    virtual void setModified(bool state = true);
    bool isModified() const { return modified; }
    // Whether the save commands may save the document: the modified flag here.
    virtual bool canBeSaved() const;
    virtual void clearModified();
    // The first open window that shows this document (its "ModelCompare" answers 1 for the
    // document), else null.
    virtual UWindow* getWindow() const;
    // Closes that window at once, without asking its controller first; nothing without one.
    virtual void closeWindow();
    // Called when the document becomes the active one, stops being it, and before it closes
    // (false keeps it open); true here.
    virtual bool activate();
    virtual bool deactivate();
    virtual bool canClose();
    // Opens the document's window; none here.
    virtual UWindow* openWindow(int32 flags);
    // The text naming the program that made the document; false (none) here.
    virtual bool getCreatorText(String& out) const;
    // Whether the document holds usable content; true here.
    virtual bool isValid() const { return true; }

    static constexpr const char8* kDefaultFolderKey = "Project Path";

private:
    String title;
    bool modified = false;
    FNPath* path = nullptr;
};
