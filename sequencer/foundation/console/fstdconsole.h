// `FStdConsole`: the console of the process on its standard descriptors (output 1, input 0 by
// default; tests hand it a pty).
//
// Colours are kept as Windows character attributes (foreground red 4, green 2, blue 1,
// intensity 8; background the same shifted by 4) and written as SGR escapes around the text;
// the initial colours (7 on 0) write none, so the terminal keeps its own. The size comes from
// the terminal, the cursor position from a CSI 6n question answered within 200 ms, else from
// counting what was written. Text is written as UTF-8. When the output is no terminal, text is
// written plain, no escapes at all, and the size is 0 x 0. The descriptors are not owned.
#pragma once

#include "sequencer/foundation/console/fconsole.h"

#include <string>

class FStdConsole : public FConsole {
public:
    FOBJECT_TYPE(FStdConsole, FConsole)

    // -1 means none.
    explicit FStdConsole(int outputDescriptor = 1, int inputDescriptor = 0);
    FStdConsole(const FStdConsole& other);
    FStdConsole& operator=(const FStdConsole&) = delete;

    CmObject* clone() const override { return new FStdConsole(*this); }

    int32 write(const char16* text) override;
    // Reads UTF-8; a character beyond 16 bits comes as two calls (its surrogates).
    char16 readChar() override;
    bool isInteractive() override { return true; }
    void getSize(UPoint& size) override;
    void clearScreen() override;
    void clearLine(int32 row) override;
    void setForeground(int32 code) override;
    void setBackground(int32 code) override;
    void swapColours() override;
    void getCursorPosition(UPoint& position) override;
    void setCursorPosition(const UPoint& position) override;
    void showCursor(bool state) override;
    bool isCursorVisible() override { return cursorVisible; }
    void setCursorShape(int32 shape) override;

    uint16 getAttributes() const { return attributes; }
    bool isTerminal() const { return terminal; }

    // The Windows attribute bits of a colour code, foreground position.
    static uint16 colourBits(int32 code);

protected:
    int32 takeLineFeedAfterReturn() override;

private:
    void updateAttributes();
    // The SGR escape of the current attributes; empty for the initial colours.
    std::string colourEscape() const;
    bool writeBytes(const std::string& bytes);
    // Moves the counted position over text as a terminal would.
    void countText(const char16* text);
    bool askCursorPosition(int32& column, int32& row);
    int readByte();

    int output;
    int input;
    bool terminal;
    uint16 attributes = 0x0007;
    bool cursorVisible = true;
    int32 cursorColumn = 0;
    int32 cursorRow = 0;
    // Input bytes read while waiting for the cursor answer, handed out by `readChar` first.
    std::string pendingInput;
    char16 pendingLowSurrogate = 0;
};
