// The interfaces through which plug-in modules reach the program: the host application texts and
// actions, application information, document opening, start-up messages, the application
// extension call and the service provider that makes program objects by class id.
//
// The host-services object (`FHostServices`) answers all of them; modules reach it through the
// host context their factory or service is given. The records are shared byte for byte with
// modules. Buffers handed in must hold the capacities given here. Text operations may be called
// from any thread once start-up is over; document and menu operations belong to the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

// Capacities of the buffers handed to the text operations.
inline constexpr int32 kHostPathCapacity = 1024;
inline constexpr int32 kHostLanguageCapacity = 16;

class IHostApplication : public FUnknown {
public:
    // {CC0B7716-362B-4EE5-89EE-5F415458463F}
    static constexpr TUID iid = makeTUID(0xCC0B7716, 0x362B4EE5, 0x89EE5F41, 0x5458463F);
    // {14129EE3-8119-48A8-83C6-B4BA6FBAE976}: an older id of the same table.
    static constexpr TUID kOlderIid = makeTUID(0x14129EE3, 0x811948A8, 0x83C6B4BA, 0x6FBAE976);

    virtual const char8* name() = 0;
    virtual const char8* version() = 0;
    virtual const char8* build() = 0;
    // The program's folder (native UTF-8 text) into kHostPathCapacity bytes.
    virtual tresult programFolder(char8* buffer) = 0;
    virtual tresult mainWindow(void** out) = 0;
    // The language code into kHostLanguageCapacity bytes.
    virtual tresult language(char8* buffer) = 0;
    virtual tresult translate(const char8* key, char8* out, uint32 size) = 0;
    virtual tresult command(const char8* category, const char8* name, bool flag) = 0;
    virtual tresult openDocument(const char16* path, const char16* projectFolder) = 0;
    // The current document's native path into kHostPathCapacity units; 1 when there is none.
    virtual tresult currentPath(char16* buffer) = 0;

protected:
    ~IHostApplication() = default;
};

class IApplicationInfo : public FUnknown {
public:
    // {97E507DA-E559-4EEA-A5AC-4042E458F2B4}
    static constexpr TUID iid = makeTUID(0x97E507DA, 0xE5594EEA, 0xA5AC4042, 0xE458F2B4);

    virtual const char16* name() = 0;
    virtual const char16* version() = 0;
    virtual const char16* build() = 0;
    virtual tresult programFolder(char16* buffer) = 0;
    virtual tresult reserved() = 0;

protected:
    ~IApplicationInfo() = default;
};

class IHostDocumentOpener : public FUnknown {
public:
    // {43B13CC1-1B75-4432-A09C-D9527C1DD0AC}
    static constexpr TUID iid = makeTUID(0x43B13CC1, 0x1B754432, 0xA09CD952, 0x7C1DD0AC);

    // Both are path objects of the program; 1 when one is not.
    virtual tresult openDocument(FUnknown* path, FUnknown* projectFolder) = 0;

protected:
    ~IHostDocumentOpener() = default;
};

class IStartupMessage : public FUnknown {
public:
    // {5A104B3A-09D3-4D46-A397-9A375775A157}
    static constexpr TUID iid = makeTUID(0x5A104B3A, 0x09D34D46, 0xA3979A37, 0x5775A157);
    virtual void showMessage(const char8* text) = 0;

protected:
    ~IStartupMessage() = default;
};

class IStartupMessageWide : public FUnknown {
public:
    // {915B5C7B-37A2-47B6-B542-1F40FF823CF5}
    static constexpr TUID iid = makeTUID(0x915B5C7B, 0x37A247B6, 0xB5421F40, 0xFF823CF5);
    virtual void showMessage(const char16* text) = 0;

protected:
    ~IStartupMessageWide() = default;
};

class IApplicationExtension : public FUnknown {
public:
    // {44AD7BC8-24FB-43DB-BB67-59C38233492A}
    static constexpr TUID iid = makeTUID(0x44AD7BC8, 0x24FB43DB, 0xBB6759C3, 0x8233492A);
    virtual int32 extend(uint64 argument) = 0;

protected:
    ~IApplicationExtension() = default;
};

class IHostServiceProvider : public FUnknown {
public:
    // {EEC89683-80DB-4336-9177-273E138A763B}
    static constexpr TUID iid = makeTUID(0xEEC89683, 0x80DB4336, 0x9177273E, 0x138A763B);
    // 0 with a new object (one reference for the caller), 1 with null.
    virtual tresult getService(const TUID& classId, FUnknown** out) = 0;

protected:
    ~IHostServiceProvider() = default;
};

// Menu items that a module adds to the program's menus, each marked with the module's id.
class IHostMenuBar : public FUnknown {
public:
    // {A42A9119-161E-4547-98A2-6FB769140E24}
    static constexpr TUID iid = makeTUID(0xA42A9119, 0x161E4547, 0x98A26FB7, 0x69140E24);

    // An item for the command (category, name) in the menu named menuName, before its
    // position-th visible item (appended when there are fewer).
    virtual tresult addMenuItem(uint64 id, const char8* menuName, bool flag, int32 position,
                                const char8* category, const char8* name) = 0;
    // Removes every item that carries the id, in every menu.
    virtual tresult removeMenuItems(uint64 id) = 0;

protected:
    ~IHostMenuBar() = default;
};
