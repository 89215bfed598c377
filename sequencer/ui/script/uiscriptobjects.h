// Script objects of the UI script context: "Rect" (a rectangle scripts make and change), "Timer"
// (calls a script function at an interval while its callback answers a non-zero integer) and
// "Console" (prints to the context's console), with their class descriptions. The context
// registers the "console" object, the creatable classes "Rect" and "Timer" and the function
// "DebugPrint" when it is made — which the program never does (uiscriptcontext.h). Main thread
// only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/script/fscriptcontext.h"
#include "sequencer/ui/skin/uskinlistener.h"

#include <map>
#include <string>

class UBitmap;
class UColor;
class UDrawPort;
class UTimer;
class UView;

// A script argument read as a number: an integer or a double, truncated; anything else 0.
int32 scriptNumber(const FTaggedValue& value);

class USRect : public FScriptObject {
public:
    FOBJECT_TYPE(USRect, FScriptObject)

    static const ScriptClassDescription kClass;
    enum Property : int8 { kLeft = 0, kTop, kRight, kBottom, kWidth, kHeight };
    enum Method : int8 { kSet = 0 };

    // (width, height) from the origin, (left, top, right, bottom), else all 0.
    static IScriptObject* create(const ScriptArguments* arguments);

    const ScriptClassDescription* getClassDescription() override { return &kClass; }
    int32 setProperty(int8 id, const FTaggedValue& value) override;
    int32 getProperty(int8 id, FTaggedValue& value) override;
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;

    FRect rect;
};

class USConsole : public FScriptObject {
public:
    FOBJECT_TYPE(USConsole, FScriptObject)

    static const ScriptClassDescription kClass;
    enum Method : int8 { kPrint = 0 };

    explicit USConsole(FScriptContext* context) : context(context) {}
    // The host data of the calling engine context becomes the context.
    static IScriptObject* create(const ScriptArguments* arguments);

    const ScriptClassDescription* getClassDescription() override { return &kClass; }
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;

private:
    FScriptContext* context; // not counted
};

class USTimer : public FScriptObject {
public:
    FOBJECT_TYPE(USTimer, FScriptObject)

    static const ScriptClassDescription kClass;
    enum Property : int8 { kPeriod = 0, kOnTimer = 1 };
    enum Method : int8 { kStart = 0, kKill = 1 };
    // What "start" raises without a callback.
    static constexpr const char8* kNoCallbackError = "Timer::onTimer not assigned!";
    // The type the engine's function values are handed back with.
    static constexpr int16 kFunctionValueType = 0x80;
    static constexpr int32 kDefaultPeriodMs = 100;

    USTimer(FScriptContext* context, int32 periodMs, const FTaggedValue* onTimer);
    ~USTimer() override;
    // (period, onTimer) on the host data of the calling engine context.
    static IScriptObject* create(const ScriptArguments* arguments);

    const ScriptClassDescription* getClassDescription() override { return &kClass; }
    int32 setProperty(int8 id, const FTaggedValue& value) override;
    int32 getProperty(int8 id, FTaggedValue& value) override;
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;
    // The timer's "Timer" message calls the callback; an answer that is no non-zero integer stops it.
    int32 handleMessage(FMessage* message) override;

    bool isRunning() const { return timer != nullptr; }
    int32 getPeriod() const { return periodMs; }

private:
    void kill();

    FScriptContext* context; // not counted
    int32 periodMs = kDefaultPeriodMs;
    FTaggedValue onTimer;    // the engine's function value, passed through; empty when unset
    UTimer* timer = nullptr; // owned while running
};

// "theApp": the application's name and version, and "command"(category, name, execute) that
// performs a command (or, with execute an integer 0, asks whether it could) through the command
// manager; integer 1 when that succeeded.
class USApplication : public FScriptObject {
public:
    FOBJECT_TYPE(USApplication, FScriptObject)

    static const ScriptClassDescription kClass;
    enum Property : int8 { kName = 0, kVersion = 1 };
    enum Method : int8 { kCommand = 0 };

    static IScriptObject* create(const ScriptArguments* arguments);

    const ScriptClassDescription* getClassDescription() override { return &kClass; }
    int32 getProperty(int8 id, FTaggedValue& value) override;
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;

private:
    String text; // what a text property was last answered with (the value borrows it)
};

// "Bitmap": a bitmap scripts make (width, height; each at least 1 and at most kMaxSide) or get
// from the skin; "getSection"(rect) gives a new "Bitmap" of the part inside a "Rect".
class USBitmap : public FScriptObject {
public:
    FOBJECT_TYPE(USBitmap, FScriptObject)

    static const ScriptClassDescription kClass;
    enum Property : int8 { kWidth = 0, kHeight = 1 };
    enum Method : int8 { kGetSection = 0 };
    // A script's size is bounded: a side larger than this would ask for gigabytes.
    static constexpr int32 kMaxSide = 16384;

    // Takes a reference on bitmap (may be null).
    explicit USBitmap(UBitmap* bitmap);
    ~USBitmap() override;
    static IScriptObject* create(const ScriptArguments* arguments);

    const ScriptClassDescription* getClassDescription() override { return &kClass; }
    int32 getProperty(int8 id, FTaggedValue& value) override;
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;
    UBitmap* getBitmap() const { return bitmap; }

private:
    UBitmap* bitmap;
};

// "alert": "warn"(text) shows a modal warning with the standard button for a non-empty text.
class USAlert : public FScriptObject {
public:
    FOBJECT_TYPE(USAlert, FScriptObject)

    static const ScriptClassDescription kClass;
    enum Method : int8 { kWarn = 0 };
    static constexpr const char16* kButton = u"OK";

    static IScriptObject* create(const ScriptArguments* arguments);
    const ScriptClassDescription* getClassDescription() override { return &kClass; }
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;
};

// "skin": "getBitmap"(name) gives the skin's bitmap of that name as a "Bitmap", the same object
// for the same name (kept in a cache the object owns); 1 when the skin has none.
class USSkin : public FScriptObject, public USkinListener {
public:
    FOBJECT_TYPE(USSkin, FScriptObject)

    static const ScriptClassDescription kClass;
    enum Method : int8 { kGetBitmap = 0, kAddBitmap = 1 };

    USSkin() = default;
    ~USSkin() override;
    static IScriptObject* create(const ScriptArguments* arguments);
    const ScriptClassDescription* getClassDescription() override { return &kClass; }
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;
    // A skin loaded again empties the cache: its bitmaps are the new skin's.
    void skinChanged() override;

private:
    void emptyCache();

    std::map<std::string, USBitmap*> bitmapCache;
};

// "scheme": the program's default scheme: ids 0 to 23 its metrics, 24 to 63 its colours (as
// 0xBBGGRR integers), read-only; "getColor"(name) a named colour (0 when it has none). 1 for
// other ids and without a scheme.
class USScheme : public FScriptObject {
public:
    FOBJECT_TYPE(USScheme, FScriptObject)

    enum Method : int8 { kGetColor = 0 };
    static constexpr int32 kFirstColorId = 24;
    static constexpr int32 kLastId = 63;

    // Its class description, whose two properties are named after the first metric and the
    // first colour.
    static const ScriptClassDescription& getClass();
    static IScriptObject* create(const ScriptArguments* arguments);
    // red in the low byte, then green, then blue (8 bits each).
    static int64 colorInteger(const UColor& colour);

    const ScriptClassDescription* getClassDescription() override { return &getClass(); }
    int32 setProperty(int8 id, const FTaggedValue& value) override;
    int32 getProperty(int8 id, FTaggedValue& value) override;
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;
};

// "port": draws into the view a script runs for through a draw port made for that run (with the
// font the view's scheme gives for index 1); without one it handles nothing (1).
class USDrawDevice : public FScriptObject {
public:
    FOBJECT_TYPE(USDrawDevice, FScriptObject)

    static const ScriptClassDescription kClass;
    enum Method : int8 { kLineTo = 0, kMoveTo, kSetPen, kDrawString, kDrawBitmap };

    USDrawDevice() = default;
    ~USDrawDevice() override;
    static IScriptObject* create(const ScriptArguments* arguments);

    const ScriptClassDescription* getClassDescription() override { return &kClass; }
    int32 setProperty(int8 id, const FTaggedValue& value) override;
    int32 getProperty(int8 id, FTaggedValue& value) override;
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;

    // A new port on view; null releases the port.
    void bind(UView* view);
    bool isBound() const { return drawPort != nullptr; }

private:
    UDrawPort* drawPort = nullptr; // owned
};

// "view": the view a script runs for, bound only for that run; unbound it handles nothing (1).
class USView : public FScriptObject {
public:
    FOBJECT_TYPE(USView, FScriptObject)

    static const ScriptClassDescription kClass;
    enum Property : int8 { kTitle = 0, kWidth = 1, kHeight = 2 };

    static IScriptObject* create(const ScriptArguments* arguments);

    const ScriptClassDescription* getClassDescription() override { return &kClass; }
    int32 setProperty(int8 id, const FTaggedValue& value) override;
    int32 getProperty(int8 id, FTaggedValue& value) override;
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;

    void bind(UView* view) { this->view = view; }
    UView* getView() const { return view; }

private:
    UView* view = nullptr; // not counted
    String title;
};

// The port and view objects registered (borrowed), for binding the view of a run.
struct ScriptViewObjects {
    USDrawDevice* port;
    USView* view;
};

// Registers "port", "scheme", "skin", "alert", "console", "view", "theApp", the classes "Bitmap",
// "Rect" and "Timer" and the function "DebugPrint" with the context's engine context; the engine
// takes over the reference of each registered object.
ScriptViewObjects registerScriptGlobals(FScriptContext& context);
