// `FConsole`, the text console of the base library: writing text (at once, or deferred to the
// main thread through the messenger), reading a character or a line, colours, the cursor and
// clearing. `IConsoleOutput` is the one-method interface through which other objects write to a
// console; its text always goes the deferred way.
//
// Colour codes are the same for foreground and background: 0 black, 1 bright white, 2 to 11
// white, 12 and 14 red, 13 bright red, 15 and 17 green, 16 bright green, 18 and 20 blue, 19
// bright blue, 21 and 23 magenta, 22 bright magenta, 24 and 26 yellow, 25 bright yellow; any
// other code is black. The initial colours are 7 on 0.
//
// `writeDeferred` and `IConsoleOutput` may be called from any thread; everything else writes to
// the console on the caller's thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;
class UPoint;

class IConsoleOutput : public FUnknown {
public:
    // {D2AA03D2-38EA-4B55-9227-188471F765D7}
    static constexpr TUID iid = makeTUID(0xD2AA03D2, 0x38EA4B55, 0x92271884, 0x71F765D7);

    // UTF-8 text, written deferred.
    virtual void writeText(const char8* text) = 0;

protected:
    ~IConsoleOutput() = default;
};

class FConsole : public CmObject {
public:
    FOBJECT_TYPE(FConsole, CmObject)

    // The message a write from another thread is posted to the main thread under.
    static constexpr const char8* kDeferWrite = "DeferWrite";

    FConsole();
    FConsole(const FConsole& other);
    FConsole& operator=(const FConsole&) = delete;
    // Drops the deferred writes still queued for this console.
    ~FConsole() override;

    // Answers `IConsoleOutput`, which shares the console's reference count.
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The number of characters written.
    virtual int32 write(const char16* text) = 0;
    int32 newLine();
    // One character; 0 at the end of the input or when reading fails.
    virtual char16 readChar() = 0;
    // Reads up to a CR or a LF (neither goes into out); a LF right after a CR is dropped: at once
    // when it is already waiting, else when it arrives with the next read. Answers out's length.
    virtual int32 readLine(String& out);
    virtual bool isInteractive();
    // Columns and rows; unchanged by the base.
    virtual void getSize(UPoint& size);
    virtual void clearScreen();
    virtual void clearLine(int32 row);
    virtual void setForeground(int32 code);
    virtual void setBackground(int32 code);
    virtual void swapColours();
    // Column and row from 0; unchanged by the base.
    virtual void getCursorPosition(UPoint& position);
    virtual void setCursorPosition(const UPoint& position);
    virtual void showCursor(bool state);
    virtual bool isCursorVisible();
    // 0 underline, 1 half block, 2 full block; other values keep the shape.
    virtual void setCursorShape(int32 shape);
    // Formats like printf (textformat.h) and writes the result.
    int32 print(const char16* format, ...);

    // Queues the text for `write` on the main thread; at once without a messenger. A null or
    // empty text is ignored.
    void writeDeferred(const char16* text);
    // "DeferWrite" writes the text of its "CmString" object (1), -1 without one; anything else 0.
    int32 handleMessage(FMessage* message) override;

    int32 getForeground() const { return foreground; }
    int32 getBackground() const { return background; }

protected:
    // Called by `readLine` after a CR; looks at the input without waiting. 1: a LF was waiting and
    // is taken; 0: another character comes next and stays unread; -1: nothing is waiting yet, or
    // the console cannot look ahead (the base).
    virtual int32 takeLineFeedAfterReturn();

    int32 foreground = 7;
    int32 background = 0;

private:
    class ConsoleOutput : public IConsoleOutput {
    public:
        explicit ConsoleOutput(FConsole* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        void writeText(const char8* text) override;

        FConsole* owner;
    };

    ConsoleOutput output;
    // Set by a line that ended in CR: a LF that comes next belongs to it.
    bool dropLineFeed = false;
};
