/*
 * Gives skin scripts their objects: rectangles, bitmaps, timers, the console, alerts, the
 * application, the skin, its colours, a view and a port to draw on. Each class has a description
 * that ties member names to ids, and the engine's reads, writes and calls arrive with such an id
 * in getProperty, setProperty and invoke. Arguments come as tagged values whose kind is tested
 * before use. registerScriptGlobals hands the shared objects and the classes a script can create
 * to the engine.
 */
#include "sequencer/ui/script/uiscriptobjects.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/console/fconsole.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The placeholder member of a class without properties or without methods.
constexpr ScriptMember kScriptPlaceholder[] = {{128, "", 0, ""}};

// In these tables the first field is the id that the class's methods switch on and the third is
// the number of arguments a method takes. The array lengths are repeated by hand in the class
// descriptions, so a new row needs its count raised there too.
constexpr ScriptMember kRectProperties[] = {
    {USRect::kLeft, "left", 0, nullptr},   {USRect::kTop, "top", 0, nullptr},
    {USRect::kRight, "right", 0, nullptr}, {USRect::kBottom, "bottom", 0, nullptr},
    {USRect::kWidth, "width", 0, nullptr}, {USRect::kHeight, "height", 0, nullptr}};
constexpr ScriptMember kRectMethods[] = {{USRect::kSet, "set", 4, nullptr}};
constexpr ScriptMember kConsoleMethods[] = {{USConsole::kPrint, "print", 1, nullptr}};
constexpr ScriptMember kTimerProperties[] = {{USTimer::kPeriod, "period", 0, nullptr},
                                             {USTimer::kOnTimer, "onTimer", 0, nullptr}};
constexpr ScriptMember kTimerMethods[] = {{USTimer::kStart, "start", 0, nullptr},
                                          {USTimer::kKill, "kill", 0, nullptr}};

constexpr ScriptMember kAppProperties[] = {{USApplication::kName, "name", 0, nullptr},
                                           {USApplication::kVersion, "version", 0, nullptr}};
constexpr ScriptMember kAppMethods[] = {{USApplication::kCommand, "command", 3, nullptr}};
constexpr ScriptMember kViewProperties[] = {{USView::kTitle, "title", 0, nullptr},
                                            {USView::kWidth, "width", 0, nullptr},
                                            {USView::kHeight, "height", 0, nullptr}};

constexpr ScriptMember kPortMethods[] = {{USDrawDevice::kLineTo, "lineTo", 2, nullptr},
                                         {USDrawDevice::kMoveTo, "moveTo", 2, nullptr},
                                         {USDrawDevice::kSetPen, "setPen", 1, nullptr},
                                         {USDrawDevice::kDrawString, "drawString", 3, nullptr},
                                         {USDrawDevice::kDrawBitmap, "drawBitmap", 3, nullptr}};
constexpr ScriptMember kAlertMethods[] = {{USAlert::kWarn, "warn", 1, nullptr}};
constexpr ScriptMember kSkinMethods[] = {{USSkin::kGetBitmap, "getBitmap", 1, nullptr},
                                         {USSkin::kAddBitmap, "addBitmap", 2, nullptr}};
constexpr ScriptMember kBitmapProperties[] = {{USBitmap::kWidth, "width", 0, nullptr},
                                              {USBitmap::kHeight, "height", 0, nullptr}};
constexpr ScriptMember kBitmapMethods[] = {{USBitmap::kGetSection, "getSection", 1, nullptr}};

// The host context behind a call, or null when the call has no arguments or no engine context.
// Console and Timer objects take it at creation and test it before use.
FScriptContext* callingContext(const ScriptArguments* arguments) {
    return arguments && arguments->context ? arguments->context->getHostData() : nullptr;
}

// Null stands for an argument that was not given, which lets callers treat optional ones simply.
// The index must not be negative, since only the upper end is tested. The pointer is borrowed from
// the arguments.
const FTaggedValue* argumentAt(const ScriptArguments& arguments, int32 index) {
    return index < arguments.count && arguments.values ? &arguments.values[index] : nullptr;
}

// The far edge of an extent from an edge, kept inside int32 (a script may give any numbers).
int32 edgeAfter(int32 edge, int32 extent) {
    // The sum is made in 64 bits and then clamped: edge 2147483600 with extent 100 gives
    // 2147483647 instead of overflowing.
    return static_cast<int32>(std::clamp<int64>(int64(edge) + extent, INT32_MIN, INT32_MAX));
}

// Does nothing and reports success, so a script that calls DebugPrint simply goes on.
int32 debugPrint(IScriptContext*, const ScriptArguments*, FTaggedValue*) {
    return 0;
}

} // namespace

// Turns a script value into an int32 without failing: text, objects and empty values give 0, and
// fractions are cut towards zero, so 3.9 gives 3 and -3.9 gives -3.
int32 scriptNumber(const FTaggedValue& value) {
    double number = 0;
    if (value.getKind() == FTaggedValue::kInteger)
        number = static_cast<double>(value.value.intValue);
    else if (value.getKind() == FTaggedValue::kFloat)
        number = value.value.floatValue;
    // NaN and what does not fit count as 0 and the nearest end.
    if (!(number == number)) return 0;
    // Both ends are tested before the cast, because casting a double that does not fit is
    // undefined in C++. 3e9 becomes 2147483647.
    if (number >= 2147483647.0) return 2147483647;
    if (number <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32>(number);
}

const ScriptClassDescription USRect::kClass = {"Rect", &USRect::create, 6, kRectProperties, 1, kRectMethods};

// Two arguments are a size at the origin, four are the edges in the order that set takes them.
// With another count the new rectangle stays as it was constructed.
IScriptObject* USRect::create(const ScriptArguments* arguments) {
    auto* made = new USRect;
    if (arguments && arguments->count == 2)
        made->rect = FRect(0, 0, scriptNumber(arguments->values[0]), scriptNumber(arguments->values[1]));
    else if (arguments && arguments->count == 4)
        made->rect = FRect(scriptNumber(arguments->values[0]), scriptNumber(arguments->values[1]),
                           scriptNumber(arguments->values[2]), scriptNumber(arguments->values[3]));
    return made;
}

// Width and height are not stored; setting one moves the right or bottom edge. With left 10, width
// 30 puts right at 40. The order of assignments therefore matters: moving left to 20 afterwards
// keeps right at 40 and leaves a width of 20.
int32 USRect::setProperty(int8 id, const FTaggedValue& value) {
    const int32 number = scriptNumber(value);
    switch (id) {
    case kLeft:
        rect.left = number;
        break;
    case kTop:
        rect.top = number;
        break;
    case kRight:
        rect.right = number;
        break;
    case kBottom:
        rect.bottom = number;
        break;
    case kWidth:
        rect.right = edgeAfter(rect.left, number);
        break;
    case kHeight:
        rect.bottom = edgeAfter(rect.top, number);
        break;
    default:
        break;
    }
    return 0;
}

int32 USRect::getProperty(int8 id, FTaggedValue& value) {
    int64 number = 0;
    switch (id) {
    case kLeft:
        number = rect.left;
        break;
    case kTop:
        number = rect.top;
        break;
    case kRight:
        number = rect.right;
        break;
    case kBottom:
        number = rect.bottom;
        break;
    case kWidth:
        // Subtracted in 64 bits, since edges far apart differ by more than an int32 holds: from
        // -2000000000 to 2000000000 the width is 4000000000.
        number = static_cast<int64>(rect.right) - rect.left;
        break;
    case kHeight:
        number = static_cast<int64>(rect.bottom) - rect.top;
        break;
    default:
        return 0;
    }
    value = FTaggedValue(number);
    return 0;
}

int32 USRect::invoke(int8 id, const ScriptArguments& arguments, FTaggedValue&) {
    // The edges change together or not at all: with fewer than four arguments the rectangle is
    // left alone, and further arguments are ignored.
    if (id == kSet && arguments.count >= 4 && arguments.values)
        rect = FRect(scriptNumber(arguments.values[0]), scriptNumber(arguments.values[1]),
                     scriptNumber(arguments.values[2]), scriptNumber(arguments.values[3]));
    return 0;
}

const ScriptClassDescription USConsole::kClass = {"Console", &USConsole::create, 1, kScriptPlaceholder,
                                                  1,         kConsoleMethods};

IScriptObject* USConsole::create(const ScriptArguments* arguments) {
    return new USConsole(callingContext(arguments));
}

// Prints 8-bit or 16-bit text. Numbers, objects, empty text and a missing console print nothing,
// and the call still returns 0 so that the script is not interrupted.
int32 USConsole::invoke(int8 id, const ScriptArguments& arguments, FTaggedValue&) {
    const FTaggedValue* text = argumentAt(arguments, 0);
    if (id != kPrint || !text || !context || !context->getConsole()) return 0;
    String line;
    if (text->getKind() == FTaggedValue::kString8 && text->value.string8)
        line = text->value.string8;
    else if (text->getKind() == FTaggedValue::kString16 && text->value.string16)
        line = text->value.string16;
    if (!line.isEmpty()) context->getConsole()->write(line.text16());
    return 0;
}

const ScriptClassDescription USTimer::kClass = {"Timer", &USTimer::create, 2, kTimerProperties,
                                                2,       kTimerMethods};

// A period of 0, which is also what a missing or non-numeric argument becomes, selects the
// default. Only an object is accepted as callback; without one, start reports an error until
// onTimer is set.
USTimer::USTimer(FScriptContext* context, int32 periodMs, const FTaggedValue* callback)
    : context(context), periodMs(periodMs ? periodMs : kDefaultPeriodMs) {
    if (callback && callback->getKind() == FTaggedValue::kObject) onTimer = *callback;
}

USTimer::~USTimer() {
    // The running UTimer has this object as its receiver, so it must not outlast it.
    kill();
}

IScriptObject* USTimer::create(const ScriptArguments* arguments) {
    int32 period = 0;
    const FTaggedValue* callback = nullptr;
    if (arguments) {
        if (const FTaggedValue* first = argumentAt(*arguments, 0)) period = scriptNumber(*first);
        callback = argumentAt(*arguments, 1);
    }
    return new USTimer(callingContext(arguments), period, callback);
}

// A period that converts to 0 is ignored. A new period does not touch a running timer, because it
// is read only when start creates one; kill and start again to apply it.
int32 USTimer::setProperty(int8 id, const FTaggedValue& value) {
    if (id == kPeriod) {
        if (const int32 number = scriptNumber(value)) periodMs = number;
    } else if (id == kOnTimer) {
        if (value.getKind() == FTaggedValue::kObject)
            onTimer = value;
        else
            onTimer.clear();
    }
    return 0;
}

int32 USTimer::getProperty(int8 id, FTaggedValue& value) {
    if (id == kPeriod) {
        value = FTaggedValue(static_cast<int64>(periodMs));
    } else if (id == kOnTimer) {
        // Without a callback the value still has the function type, with a null object in it.
        value.clear();
        value.type = kFunctionValueType;
        value.value.object = onTimer.getKind() == FTaggedValue::kObject ? onTimer.value.object : nullptr;
    }
    return 0;
}

// The result tells the script whether the timer runs after start: 1 for yes, 0 when there is no
// callback. kill leaves the result untouched.
int32 USTimer::invoke(int8 id, const ScriptArguments&, FTaggedValue& result) {
    if (id == kStart) {
        result = FTaggedValue(int64(1));
        // A second start while the timer runs answers 1 and creates no second UTimer, whose
        // pointer would replace the first and leave that one unstoppable.
        if (timer) return 0;
        if (onTimer.getKind() == FTaggedValue::kObject) {
            timer = new UTimer(this, 0, periodMs);
        } else {
            if (context) context->getEngineContext()->reportError(kNoCallbackError, 0);
            result = FTaggedValue(int64(0));
        }
    } else if (id == kKill) {
        kill();
    }
    return 0;
}

// Returns 1 for every timer message, called back or not, and 0 for other messages.
int32 USTimer::handleMessage(FMessage* message) {
    if (!message->isMessage(UTimer::kTimerMessage)) return 0;
    if (!context || onTimer.getKind() != FTaggedValue::kObject) return 1;
    ScriptArguments none{0, nullptr, nullptr};
    FTaggedValue answer;
    const int32 failed = context->getEngineContext()->call(nullptr, onTimer, &none, &answer);
    // The callback decides whether the timer goes on: only a nonzero integer keeps it. An answer
    // of 0, no answer, a float such as 1.0 or a failed call ends it.
    if (failed || answer.getKind() != FTaggedValue::kInteger || answer.value.intValue == 0) kill();
    return 1;
}

void USTimer::kill() {
    if (!timer) return;
    UTimer* running = timer;
    // The member is emptied before the timer is stopped, so a nested kill returns at once.
    timer = nullptr;
    UTimer::stop(running);
}

const ScriptClassDescription USApplication::kClass = {
    "Application", &USApplication::create, 2, kAppProperties, 1, kAppMethods};

IScriptObject* USApplication::create(const ScriptArguments*) {
    return new USApplication;
}

int32 USApplication::getProperty(int8 id, FTaggedValue& value) {
    UApplication* application = UApplication::instance();
    if (!application) return 1;
    if (id != kName && id != kVersion) return 0;
    // The text is kept in a member, so its characters outlive this call; the next read of either
    // property replaces them.
    text = id == kName ? application->getName() : application->getVersion();
    text.toWideString();
    value = FTaggedValue(text.text16());
    return 0;
}

// Finds a command by category and name, then performs it or only asks whether it can be performed.
// The return value says whether the call was well formed, the result whether the command
// succeeded: an unknown command returns 0 with result 0.
int32 USApplication::invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) {
    if (!UApplication::instance()) return 1;
    const FTaggedValue* category = argumentAt(arguments, 0);
    const FTaggedValue* name = argumentAt(arguments, 1);
    auto isText = [](const FTaggedValue* v) {
        // Only 8-bit text that is not empty counts, so names given as 16-bit text are refused with
        // 1.
        return v && v->getKind() == FTaggedValue::kString8 && v->value.string8 && *v->value.string8;
    };
    if (id != kCommand || !isText(category) || !isText(name)) return 1;
    const FTaggedValue* third = argumentAt(arguments, 2);
    // Only an integer 0 turns the call into a query. A missing third argument, a float 0.0 or text
    // still performs the command.
    const bool execute = !(third && third->getKind() == FTaggedValue::kInteger && third->value.intValue == 0);
    GCommandManager* manager = GCommandManager::instance();
    GCommand* command =
        manager ? manager->findCommand(category->value.string8, name->value.string8) : nullptr;
    bool done = false;
    if (command) done = execute ? command->perform(0) > 0 : command->canPerform(nullptr);
    result = FTaggedValue(int64(done ? 1 : 0));
    return 0;
}

const ScriptClassDescription USView::kClass = {"View", &USView::create,   3, kViewProperties,
                                               1,      kScriptPlaceholder};

IScriptObject* USView::create(const ScriptArguments*) {
    return new USView;
}

// Fails with 1 while no view is bound. Only the title can be written: width and height are ignored
// without an error, and a title that is not text becomes the empty name.
int32 USView::setProperty(int8 id, const FTaggedValue& value) {
    if (!view) return 1;
    if (id != kTitle) return 0;
    String name;
    if (value.getKind() == FTaggedValue::kString8 && value.value.string8)
        name = value.value.string8;
    else if (value.getKind() == FTaggedValue::kString16 && value.value.string16)
        name = value.value.string16;
    name.toWideString();
    view->setName(name.text16());
    return 0;
}

int32 USView::getProperty(int8 id, FTaggedValue& value) {
    if (!view) return 1;
    if (id == kTitle) {
        // Held in a member for the same reason as the application's text: the value is read after
        // this call returns.
        title = view->getName();
        title.toWideString();
        value = FTaggedValue(title.text16());
    } else if (id == kWidth) {
        value = FTaggedValue(static_cast<int64>(view->getClientWidth()));
    } else if (id == kHeight) {
        value = FTaggedValue(static_cast<int64>(view->getClientHeight()));
    }
    return 0;
}

int32 USView::invoke(int8, const ScriptArguments&, FTaggedValue&) {
    // The view object has no methods.
    return 1;
}

const ScriptClassDescription USBitmap::kClass = {"Bitmap", &USBitmap::create, 2, kBitmapProperties,
                                                 1,        kBitmapMethods};

// Takes its own reference, so whoever passes the bitmap keeps and releases theirs.
USBitmap::USBitmap(UBitmap* bitmap) : bitmap(bitmap) {
    if (bitmap) bitmap->addRef();
}

USBitmap::~USBitmap() {
    if (bitmap) bitmap->release();
}

IScriptObject* USBitmap::create(const ScriptArguments* arguments) {
    auto side = [&](int32 index) {
        const FTaggedValue* value = arguments ? argumentAt(*arguments, index) : nullptr;
        // Each side is brought into 1 to kMaxSide, so a script cannot ask for an empty or
        // boundless image: Bitmap() is 1 by 1, and a side of -5 becomes 1.
        return value ? std::clamp(scriptNumber(*value), 1, kMaxSide) : 1;
    };
    auto* image = new UBitmap(UPoint(side(0), side(1)), 0);
    auto* made = new USBitmap(image);
    // Drops the reference from new; the wrapper's own then keeps the image alive.
    image->release();
    return made;
}

int32 USBitmap::getProperty(int8 id, FTaggedValue& value) {
    if (id == kWidth)
        value = FTaggedValue(static_cast<int64>(bitmap ? bitmap->getWidth() : 0));
    else if (id == kHeight)
        value = FTaggedValue(static_cast<int64>(bitmap ? bitmap->getHeight() : 0));
    return 0;
}

// Copies the part of the bitmap under a Rect into a new Bitmap object. Anything but a Rect that is
// not empty returns 1 and leaves the result alone.
int32 USBitmap::invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) {
    const FTaggedValue* argument = argumentAt(arguments, 0);
    if (id != kGetSection || !argument || argument->getKind() != FTaggedValue::kObject ||
        !argument->value.object)
        return 1;
    IScriptObject* object = nullptr;
    if (argument->value.object->queryInterface(IScriptObject::iid, reinterpret_cast<void**>(&object)) !=
            kResultOk ||
        !object)
        return 1;
    // The cast to USRect is valid only for that class, so the class name is compared first.
    const bool isRect = std::strcmp(object->getClassDescription()->name, USRect::kClass.name) == 0;
    const FRect rect = isRect ? static_cast<USRect*>(object)->rect : FRect();
    // queryInterface added a reference that must be given back on every path from here. The
    // rectangle was copied before, as the object may go with this release.
    object->release();
    if (!isRect || rect.isEmpty() || !bitmap) return 1;
    UBitmap* part = bitmap->copyRect(URect(rect));
    if (!part) return 1;
    auto* section = new USBitmap(part);
    part->release();
    result.clear();
    // The owned flag hands the section's first reference to the receiver of the result, which is
    // why it is not released here.
    result.type = FTaggedValue::kObject | FTaggedValue::kOwned;
    result.value.object = static_cast<IScriptObject*>(section);
    return 0;
}

const ScriptClassDescription USAlert::kClass = {"Alert", &USAlert::create, 1, kScriptPlaceholder,
                                                1,       kAlertMethods};

IScriptObject* USAlert::create(const ScriptArguments*) {
    return new USAlert;
}

// Shows a warning with one button set and waits for no result. Text of either width is accepted;
// other kinds leave the line empty, and an empty line opens no alert.
int32 USAlert::invoke(int8 id, const ScriptArguments& arguments, FTaggedValue&) {
    const FTaggedValue* text = argumentAt(arguments, 0);
    if (id != kWarn || !text) return 0;
    String line;
    if (text->getKind() == FTaggedValue::kString8 && text->value.string8)
        line = text->value.string8;
    else if (text->getKind() == FTaggedValue::kString16 && text->value.string16)
        line = text->value.string16;
    line.toWideString();
    if (!line.isEmpty()) askUser(line.text16(), AlertKinds::kWarning, kButton);
    return 0;
}

const ScriptClassDescription USSkin::kClass = {"Skin", &USSkin::create, 1, kScriptPlaceholder,
                                               2,      kSkinMethods};

USSkin::~USSkin() {
    emptyCache();
}

// Gives up the one reference the cache holds on each wrapper. Every entry must be non-null here,
// which invoke takes care of.
void USSkin::emptyCache() {
    for (auto& [name, bitmap] : bitmapCache) bitmap->release();
    bitmapCache.clear();
}

// The cache is keyed by name alone, so after a change of skin it would go on answering with the
// former skin's bitmaps.
void USSkin::skinChanged() {
    emptyCache();
}

IScriptObject* USSkin::create(const ScriptArguments*) {
    return new USSkin;
}

// Looks a bitmap up by name and wraps it once; later calls with that name return the same object
// until the skin changes. Every other method id, addBitmap included, returns 1.
int32 USSkin::invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) {
    const FTaggedValue* name = argumentAt(arguments, 0);
    // Adding bitmaps to the skin's resources is not offered to scripts.
    if (id != kGetBitmap || !name || name->getKind() != FTaggedValue::kString8 || !name->value.string8 ||
        !*name->value.string8)
        return 1;
    // Indexing inserts a null entry for a new name, so a failed lookup has to erase it again:
    // emptyCache would otherwise call release on null. The erase also ends the life of this
    // reference, hence the immediate return.
    USBitmap*& cached = bitmapCache[name->value.string8];
    if (!cached) {
        UIWizard* skin = UIWizard::instance();
        UBitmap* bitmap = skin ? skin->findBitmap(name->value.string8) : nullptr;
        if (!bitmap) {
            bitmapCache.erase(name->value.string8);
            return 1;
        }
        cached = new USBitmap(bitmap);
    }
    // The cache keeps the reference from new. The cast by way of IScriptObject yields the same
    // interface pointer that getSection stores in its result.
    result = FTaggedValue(static_cast<FUnknown*>(static_cast<IScriptObject*>(cached)));
    return 0;
}

// Built on the first call instead of as a constant like the other descriptions, because the
// property names come from calls to UScheme.
const ScriptClassDescription& USScheme::getClass() {
    static const ScriptMember properties[] = {{0, UScheme::getMetricName(0), 0, nullptr},
                                              {kFirstColorId, UScheme::getColorName(0), 0, nullptr}};
    static const ScriptMember methods[] = {{kGetColor, "getColor", 1, nullptr}};
    static const ScriptClassDescription description = {"Scheme", &USScheme::create, 2, properties, 1,
                                                       methods};
    return description;
}

IScriptObject* USScheme::create(const ScriptArguments*) {
    return new USScheme;
}

// Packs the high byte of each 16-bit channel, red lowest, and drops alpha. Red 0xFFFF, green
// 0x8000 and blue 0 give 0x80FF, which is 33023. setPen unpacks the same layout.
int64 USScheme::colorInteger(const UColor& colour) {
    return int64(colour.red >> 8) | int64(colour.green >> 8) << 8 | int64(colour.blue >> 8) << 16;
}

int32 USScheme::setProperty(int8, const FTaggedValue&) {
    return 1;
}

// One id range serves two tables: ids below kFirstColorId are metrics, and those from it to
// kLastId are colours counted from 0, so kFirstColorId itself reads colour 0.
int32 USScheme::getProperty(int8 id, FTaggedValue& value) {
    UScheme* scheme = UScheme::getDefaultScheme();
    if (!scheme || id < 0 || id > kLastId) return 1;
    if (id < kFirstColorId)
        value = FTaggedValue(static_cast<int64>(scheme->getMetric(id)));
    else
        value = FTaggedValue(colorInteger(scheme->getColor(id - kFirstColorId)));
    return 0;
}

int32 USScheme::invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) {
    const FTaggedValue* name = argumentAt(arguments, 0);
    UScheme* scheme = UScheme::getDefaultScheme();
    if (id != kGetColor || !scheme || !name || name->getKind() != FTaggedValue::kString8 ||
        !name->value.string8 || !*name->value.string8)
        return 1;
    UColor colour;
    // An unknown name gives 0, the same number as black, and the call still succeeds.
    result = FTaggedValue(scheme->findColor(name->value.string8, colour) ? colorInteger(colour) : int64(0));
    return 0;
}

const ScriptClassDescription USDrawDevice::kClass = {"Port", &USDrawDevice::create, 1, kScriptPlaceholder,
                                                     5,      kPortMethods};

USDrawDevice::~USDrawDevice() {
    bind(nullptr);
}

IScriptObject* USDrawDevice::create(const ScriptArguments*) {
    return new USDrawDevice;
}

// Replaces the port: the old one is always released, and a null view leaves none. As each bind
// creates a new UDrawPort, the pen and position set by one run do not reach the next.
void USDrawDevice::bind(UView* view) {
    if (drawPort) drawPort->release();
    drawPort = nullptr;
    if (!view) return;
    drawPort = new UDrawPort(view);
    if (UScheme* scheme = view->getScheme()) drawPort->setFont(scheme->getFont(1));
}

int32 USDrawDevice::setProperty(int8, const FTaggedValue&) {
    return 1;
}

int32 USDrawDevice::getProperty(int8, FTaggedValue&) {
    return 1;
}

// Returns 1 when no view is bound. Calls with too few arguments draw nothing but return 0, so the
// script goes on.
int32 USDrawDevice::invoke(int8 id, const ScriptArguments& arguments, FTaggedValue&) {
    if (!drawPort) return 1;
    // Dereferences the argument without a test, so each case checks the count before using it.
    auto number = [&](int32 index) { return scriptNumber(*argumentAt(arguments, index)); };
    switch (id) {
    case kLineTo:
    case kMoveTo:
        if (arguments.count < 2) return 0;
        if (id == kLineTo)
            drawPort->lineTo(UPoint(number(0), number(1)));
        else
            drawPort->moveTo(UPoint(number(0), number(1)));
        return 0;
    case kSetPen: {
        if (arguments.count < 1) return 0;
        const FTaggedValue& colour = *argumentAt(arguments, 0);
        // A colour that is not an integer counts as 0 and gives a black pen.
        const int64 packed = colour.getKind() == FTaggedValue::kInteger ? colour.value.intValue : 0;
        // Each byte becomes the high byte of a 16-bit channel, with full alpha: 0x80FF gives red
        // 0xFF00, green 0x8000 and blue 0. The low bytes lost in colorInteger do not come back.
        drawPort->setPen(UPen(UColor(uint16((packed & 0xFF) << 8), uint16(((packed >> 8) & 0xFF) << 8),
                                     uint16(((packed >> 16) & 0xFF) << 8), 0xFFFF)));
        return 0;
    }
    case kDrawString: {
        if (arguments.count < 3) return 0;
        // Numbers are drawn as text too: 42 as "42", and 1.5 as "1.500000", since std::to_string
        // writes six decimals. Other kinds draw an empty line.
        const FTaggedValue& text = *argumentAt(arguments, 0);
        String line;
        if (text.getKind() == FTaggedValue::kString8 && text.value.string8)
            line = text.value.string8;
        else if (text.getKind() == FTaggedValue::kString16 && text.value.string16)
            line = text.value.string16;
        else if (text.getKind() == FTaggedValue::kInteger)
            line = std::to_string(text.value.intValue).c_str();
        else if (text.getKind() == FTaggedValue::kFloat)
            line = std::to_string(text.value.floatValue).c_str();
        line.toWideString();
        drawPort->drawText(line.text16(), UPoint(number(1), number(2)));
        return 0;
    }
    case kDrawBitmap: {
        if (arguments.count < 3) return 0;
        const FTaggedValue& first = *argumentAt(arguments, 0);
        IScriptObject* object = nullptr;
        if (first.getKind() != FTaggedValue::kObject || !first.value.object ||
            first.value.object->queryInterface(IScriptObject::iid, reinterpret_cast<void**>(&object)) !=
                kResultOk ||
            !object)
            return 0;
        // An object of another class is skipped without an error. The bitmap is borrowed from its
        // wrapper, so the wrapper is released only after drawing.
        if (std::strcmp(object->getClassDescription()->name, USBitmap::kClass.name) == 0)
            if (UBitmap* bitmap = static_cast<USBitmap*>(object)->getBitmap())
                drawPort->drawBitmapAt(bitmap, UPoint(number(1), number(2)), 0);
        object->release();
        return 0;
    }
    default:
        return 0;
    }
}

// Scripts find the registered objects by these names, and can create Bitmap, Rect and Timer
// objects themselves through the registered classes. Only port and view are returned, since they
// are the two that must be bound to a view for each run.
ScriptViewObjects registerScriptGlobals(FScriptContext& context) {
    IScriptContext* engine = context.getEngineContext();
    auto* port = new USDrawDevice;
    engine->registerObject("port", port);
    engine->registerObject("scheme", new USScheme);
    engine->registerObject("skin", new USSkin);
    engine->registerObject("alert", new USAlert);
    // Made outside a script call, so the context is passed directly instead of being taken from
    // call arguments.
    engine->registerObject("console", new USConsole(&context));
    auto* view = new USView;
    engine->registerObject("view", view);
    engine->registerObject("theApp", new USApplication);
    engine->registerClass(&USBitmap::kClass);
    engine->registerClass(&USRect::kClass);
    engine->registerClass(&USTimer::kClass);
    engine->registerFunction("DebugPrint", &debugPrint, 1, 0);
    return {port, view};
}
