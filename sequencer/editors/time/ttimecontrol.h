// `TTimeControl`: the time display and entry field. It shows a time value (`TTimeValue` for
// positions, `TDiffTimeValue` for lengths) as a row of fixed-width digit fields in the value's
// display format (bars.beats.sixteenths.ticks, days hours:minutes:seconds.milliseconds, timecode
// with frames and subframes, feet and frames, samples) and lets the user change it field by
// field: digits typed into the selected field shift in from the right, Up and Down, the wheel,
// the top and bottom quarter of the box, clicks and vertical drags nudge a field (as the value
// boxes' mouse mode preference, `UValueBox::mouseMode`, chooses), Ctrl+C and Ctrl+V copy
// and paste times, a dropped time is taken, and Pad + opens the small "Add Time" dialog above the
// control whose typed offset is added to the value. A double-click opens the text entry of the
// text field, where a time is typed as text and read by the value.
//
// The value owns the time and its format; the control edits a broken-down copy (`TTimeFields`)
// and writes it back through the value, which clamps it to its range. Times leave and enter the
// program through the clipboard in the time's stored binary form under kClipboardTarget; what is
// pasted is read by the time's own reader and refused when it is no time. A drop sets the
// dropped time itself on the value, converted into the value's domain.
//
// The skin builds one for a view of class "TimeControl" bound to a time value; the start-up
// procedure "TTimeControl" registers that class and the shut-down procedure of the same name
// empties the glyph metrics cache. Main thread only; one control edits at a time (the selected
// field and the open "Add Time" dialog are process-wide).
#pragma once

#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/views/utextedit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TTime;
class TTimeValue;
class TTimeValueBase;
class UDrawDevice;
class UModalDialog;
class UTimer;

class TTimeControl : public UTextEdit {
public:
    CMOBJECT_CLASS(TTimeControl, UTextEdit)

    // Style bits read by the control beside the text display's (kBorder, kTransparent for no
    // background, kCloseWindow for "close-window": Return, Enter and Escape also post a close
    // to the control's window).
    enum TimeStyle : uint32 {
        // Shows the time, no editing of any kind ("display-only").
        kDisplayOnly = 0x1000000,
        // "Auto" in place of a time whose integer reading is 0.
        kShowAuto = 0x2000000,
        // No nudging by clicks in the top and bottom quarter.
        kNoNudgeZones = 0x4000000,
    };
    // The control's own state bits.
    enum ControlFlags : uint16 {
        // The entry field inside the "Add Time" dialog.
        kPopupField = 0x1,
        // Field editing is on (the selected field is highlighted).
        kFieldEditing = 0x2,
        // Editing began at field 0 and no other field was selected since.
        kStartedAtFirstField = 0x4,
        // Escape is reverting the fields: the focus loss that follows writes nothing.
        kCancelling = 0x8,
        // The next press keeps the selected field.
        kKeepSelection = 0x10,
    };

    // The skin's view class, and the start-up and shut-down procedures' name.
    static constexpr const char8* kSkinClass = UIViewClasses::kTimeControlClass;
    static constexpr const char8* kProcedureName = "TTimeControl";
    // The clipboard form of a copied time: its binary stored form.
    static constexpr const char8* kClipboardTarget = "application/x-marrick-time";
    // Translated texts.
    static constexpr const char16* kAddTimeText = u"Add Time";
    static constexpr const char16* kAutoText = u"Auto";
    // Cursors over the nudge zones.
    static constexpr const char8* kNudgeUpCursor = "tc-nudge-up";
    static constexpr const char8* kNudgeDownCursor = "tc-nudge-down";
    // Nudge repeats: the first delay and the shortest, for held buttons.
    static constexpr int32 kRepeatFirstDelayMs = 300;
    static constexpr int32 kRepeatStepMs = 100;
    static constexpr int32 kRepeatShortestMs = 30;
    // The clipboard bytes a paste reads at most; a stored time is far smaller.
    static constexpr size_t kMaxClipboardBytes = 64 * 1024;

    static constexpr int32 kMaxSeparators = 10;
    // Glyph widths of the control's font, in pixels: the digit cell and the separators.
    struct GlyphMetrics {
        struct Separator {
            char16 character = 0;
            double width = 0.0;
        };
        double digitWidth = 0.0;
        int32 separatorCount = 0;
        Separator separators[kMaxSeparators];
    };

    // Registers the skin's "TimeControl" class (the start-up procedure's work); true.
    static bool registerSkinClass();
    // Empties the glyph metrics cache (the shut-down procedure's work); true.
    static bool releaseGlyphCache();

    // A seconds record, no flags. displayWidth: the text display's width (-1 the whole box).
    // Focusable, and taking right-button presses, unless kDisplayOnly is given.
    TTimeControl(const URect& size, uint32 style, UValue* value, const char16* name, int32 displayWidth = -1);
    TTimeControl(const TTimeControl& other);
    ~TTimeControl() override;

    CmObject* clone() const override { return new TTimeControl(*this); }

    // --- the state a caller and the drawing read ---

    const TTimeFields& getTimeFields() const { return fields; }
    uint16 getControlFlags() const { return controlFlags; }
    int8 getTypedDigits() const { return typedDigits; }
    const GlyphMetrics& getGlyphMetrics() const { return glyphMetrics; }
    // The selected field of the control that edits (process-wide).
    static int32 getCurrentField();
    // The open "Add Time" dialog, or null.
    static UModalDialog* getAddTimeDialog();
    // Whether the text entry opened by a double-click is open.
    bool isTextEntryOpen() const;
    // The time value bound, or null when the value is of another class.
    TTimeValueBase* getTimeValue() const;

    // --- fields ---

    // The text display's font; the glyph widths are measured again. The fields are
    // left-aligned with alignment bit kAlignLeft, else right-aligned (the default).
    void setFont(const UFont& newFont) override;

    // The widths of the digits and separators of font (cached per font).
    static void measureGlyphs(const UFont& font, GlyphMetrics& metrics);
    // The pixel width of one field's box: a field after the first carries the separator before
    // it at its left end; the first has a cell more for the minus sign.
    static int32 fieldWidth(int32 index, const TTimeFields& record, const GlyphMetrics& metrics);
    // The field under a point in client coordinates; false past every field.
    bool fieldAtPoint(const UPoint& where, int32& index) const;
    // Makes a field (clamped to the record's fields) the selected one.
    void selectField(int32 index);
    // Adds delta to one field and writes the result to the value; the control's fields follow
    // through the value's change. Nothing while disabled or display only.
    void nudgeField(int32 index, int64 delta, bool notify);
    // Draws a fields record into rect right-aligned (or left-aligned), drawing only the fields
    // whose bit is set in fieldMask, the highlighted one (or -1) in swapped colours.
    // Draws one field's digits right-aligned at point.x on the baseline point.y, one digit cell
    // each, and the minus sign before them when this is the first drawn field of a negative
    // record.
    static void drawFieldDigits(UDrawDevice& port, const UPoint& point, int32 index,
                                const TTimeFields& record, const GlyphMetrics& metrics,
                                int32 firstDrawnField);
    static void drawFields(UDrawDevice& port, const URect& rect, const TTimeFields& record,
                           const GlyphMetrics& metrics, bool leftAligned, uint32 fieldMask,
                           int32 highlightField);

    // --- clipboard ---

    // Puts the value's time on the clipboard; false when the value is no position or the
    // clipboard refused.
    bool copyTime();
    // Takes a time from the clipboard and sets it on the value; false when none is there.
    bool pasteTime();
    // Pastes the clipboard form of a time: read by the time's reader, then taken as takeTime
    // says; false, and the value unchanged, for bytes that hold no time.
    bool pasteBytes(const uint8* data, size_t size);
    // The clipboard form of a time, and a time read back from it (false, and time unchanged,
    // for bytes that hold no time).
    static bool timeToBytes(const TTime& time, std::vector<uint8>& out);
    static bool timeFromBytes(const uint8* data, size_t size, TTime& time);
    // Sets a pasted or dropped time on the value, converted into the value's domain; false when
    // the value takes no time now (no position, disabled, display only).
    bool takeTime(const TTime& time);

    // --- the text field's operations ---

    void notify(CmObject* sender, int32 message) override;
    int32 handleMessage(FMessage* message) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    bool onSetCursor(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    bool onDragEnter(const UPoint& where, UDragPack* drag) override;
    int32 onDrop(const UPoint& where, UDragPack* drag) override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;
    void setValue(UValue* newValue) override;
    // A display-only control stays out of the focus and right-button presses.
    void setStyle(uint32 bits) override;
    // Remote-control assignments do not bind to the fields.
    bool acceptsPlug() const override { return false; }
    // The fields (or "Auto") in rect, in the effective font.
    void drawText(UDrawDevice& port, const URect& rect) override;

private:
    enum RepeatKind : int32 { kNoRepeat, kClickRepeat, kZoneRepeat, kDragNudge };

    void reloadFields();
    void writeFields();
    bool isEditable() const;
    bool isValueEnabled() const;
    bool canBeNegative() const;
    int32 startField() const;
    void endFieldEditing(bool write);
    void typeDigit(char16 digit, bool erase);
    void confirm();
    void cancel();
    void openAddTimeDialog();
    static void closeAddTimeDialog();
    void addOffset(TTimeValue* offset);
    int32 nudgeZoneAt(const UPoint& where) const;
    void startRepeat(RepeatKind kind, int64 delta, int32 firstDelay);
    void stopRepeat();
    void repeatTick();
    void postCloseIfAsked();

    TTimeFields fields;
    int8 typedDigits = 0;
    uint16 controlFlags = 0;
    GlyphMetrics glyphMetrics;
    // A held button's nudging: the kind, the step and the next delay.
    RepeatKind repeatKind = kNoRepeat;
    int64 repeatDelta = 0;
    int32 repeatDelay = 0;
    UTimer* repeatTimer = nullptr;
    // Vertical drag nudging: the last pointer y and the distance not yet nudged.
    int32 dragLastY = 0;
    int32 dragAccumulated = 0;
    bool dragMoved = false;
};
