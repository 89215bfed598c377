// `MTrackEventColorController`, the object that publishes a track's colour to its views and
// mixer strip. A track makes it on first activation or on demand
// (`MTrackEvent::ensureColorController`) and owns it (a copy shares it until it needs one, then
// makes its own); the controller keeps the track and the track's root at construction without
// references, and forgets both when the track goes.
//
// A track's colour is its explicit colour ('Colr', packed 0xAARRGGBB), else its index into the
// project's event colour set ('Farb'), else a default colour: the parent track's colour for a
// track inside an automation node, otherwise the colour scheme's colour for the track's kind.
// The controller publishes it as three values, "colorIndex" (-1 to the set's size), "colorSpec"
// (the effective colour, packed) and "invcolor" (on for a dark colour), turns a user's change of
// the index into one undoable "Change Track Color" command, and gives new tracks an automatic
// colour by the "Auto Track Color Mode" preference ('AuCo' marks a track that waits for one).
//
// The colour set, the colour scheme and the document window's current colour belong to the
// drawing side above the model: the controller reaches them through `ITrackColorEnvironment`,
// which that side installs. Without one there is no colour set (every index reads as -1) and
// the kind colours are the standard grey.
//
// Stored colours are outside data: a 'Colr' that does not fit 32 bits, a 'Farb' outside the
// colour set and an 'AuCo' that is no integer count as absent.
//
// Main thread only.
#pragma once

#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/mtrackeventpreferences.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

class MCommand;
class MRoot;
class MTrackEvent;
class UValue;

// What the drawing side gives the track colours. Colours are packed 0xAARRGGBB.
class ITrackColorEnvironment {
public:
    virtual ~ITrackColorEnvironment() = default;
    // The event colour set of root, an observable object that announces its changes (the caller
    // gets a reference), or null.
    virtual FObject* getEventColorSet(MRoot* root) = 0;
    virtual int32 countColors(FObject* colorSet) = 0;
    // False for an index outside the set.
    virtual bool getSetColor(FObject* colorSet, int32 index, uint32& packed) = 0;
    // The first entry of that colour, -1 when the set holds none.
    virtual int32 indexOfColor(FObject* colorSet, uint32 packed) = 0;
    // Whether a UI colour scheme exists, and its colour of that name.
    virtual bool hasColorScheme() = 0;
    virtual bool findSchemeColor(const char8* name, uint32& packed) = 0;
    // The current colour of the document window; false without the window or its value.
    virtual bool getCurrentColor(uint32& packed) = 0;
};

class MTrackEventColorController : public FController {
public:
    FOBJECT_TYPE(MTrackEventColorController, FController)

    // The values the controller publishes.
    static constexpr const char8* kColorIndexValue = "colorIndex";
    static constexpr const char8* kColorSpecValue = "colorSpec";
    static constexpr const char8* kInvertedColorValue = "invcolor";
    // 1: the track still waits for its automatic colour.
    static constexpr int32 kAutoColorId = eventAttributeId("AuCo");
    // The node class whose tracks take their default colour from the track that owns the node.
    static constexpr const char8* kAutomationNodeClass = "MAutomationNode";

    // The auto colour modes.
    enum AutoColorMode : int32 {
        kUseDefaultColor = 0,
        kUsePreviousColor = 1,
        kUsePreviousColorPlusOne = 2,
        kUseLastAppliedColor = 3,
        kUseRandomColor = 4,
    };
    // The index the previous-track modes give a track without a previous one.
    static constexpr int32 kFirstAutoIndex = 9;
    // The standard grey (palette colour 7) every kind colour starts from.
    static constexpr uint32 kStandardDefaultColor = 0xFFA0A0A0;
    // Brightness at or below which a colour counts as dark.
    static constexpr float kContrastThreshold = 0.5f;
    // The scheme colours the defaults come from: "<kind>TrackDefaultColor", then the fallback;
    // a track inside an automation node without a parent takes kParentlessColor.
    static constexpr const char8* kKindColorSuffix = "TrackDefaultColor";
    static constexpr const char8* kOtherKindColor = "otherTrackDefaultColor";
    static constexpr const char8* kParentlessColor = "eventBackDefault";
    static constexpr const char8* kDeviceKind = "device";
    // The kind names tried in order with the track's kind test; none answering gives "device".
    static const char8* const kKindNames[];
    static const int32 kKindNameCount;

    // Records track and its root, joins the root's colour set, finds the parent controller, takes
    // the default colour and applies a pending automatic colour.
    explicit MTrackEventColorController(MTrackEvent* track);
    // The track, root, colour set (own reference), parent controller (own reference) and default
    // colour; the values are made again on request.
    MTrackEventColorController(const MTrackEventColorController& other);
    MTrackEventColorController& operator=(const MTrackEventColorController&) = delete;
    // Leaves the parent's "colorIndex" value and the colour set and releases them and the values.
    ~MTrackEventColorController() override;

    CmObject* clone() const override { return new MTrackEventColorController(*this); }

    // Null once the track has gone.
    MTrackEvent* getTrack() const { return track; }
    // The track's root when the controller was made, or null (also once the track has gone).
    MRoot* getRoot() const { return root; }
    // Called by the track as it goes.
    void forgetTrack();

    // "colorIndex", "colorSpec" and "invcolor", made on first request (no reference added); null
    // for any other name.
    UValue* getValue(const char8* name);
    UValue* findValue(const char8* name) override { return getValue(name); }
    // The coloured views wait for the colour-set popup and the text views of the controls: null.
    UView* createView(const char8* name, UIViewElement* element) override;

    // While the track is active the controller hears the root's changes.
    void attach();
    void detach();

    // The explicit colour, else the colour set's colour at the index, else the default colour.
    uint32 getEffectiveColor() const;
    // The index value when it exists, else the track's colour index, else -1.
    int32 getColorIndex() const;
    uint32 getDefaultColor() const { return defaultColor; }
    MTrackEventColorController* getParentController() const { return parent; }
    FObject* getColorSet() const { return colorSet; }

    // The user's index change (from the index value) becomes a "Change Track Color" command; the
    // root's, the parent's and the colour set's changes refresh what the controller publishes.
    void notify(CmObject* sender, int32 message) override;

    // In any mode but kUseDefaultColor, marks every track the insert commands inside command
    // insert, and that has no explicit colour, with 'AuCo' = 1.
    static void applyAutoColorToInsertedTracks(MCommand* command);

    // The process-wide auto colour mode (default kUseDefaultColor), bound to the preference
    // "Auto Track Color Mode" when the preference manager exists.
    static int32 getAutoColorMode();
    static void setAutoColorMode(int32 mode);
    // The drawing side's colour services; null removes them. The caller keeps the environment
    // alive while it is installed.
    static void setEnvironment(ITrackColorEnvironment* environment);
    static ITrackColorEnvironment* getEnvironment();
    // The kind colour of track: the first kind name of kKindNames it answers (else "device")
    // followed by kKindColorSuffix in the scheme, else kOtherKindColor, else the standard grey.
    static uint32 kindDefaultColor(MTrackEvent* track);
    // True when the colour's brightness is at most kContrastThreshold.
    static bool isDark(uint32 packed);
    // The random source of kUseRandomColor (a value below bound); null restores the default.
    using RandomSource = int32 (*)(int32 bound);
    static void setRandomSource(RandomSource source);

private:
    // The track's explicit colour when it has a usable one.
    bool explicitColor(uint32& packed) const;
    // The track's colour index when it lies in the colour set, else -1.
    int32 storedColorIndex() const;
    int32 colorCount() const;
    MTrackEventColorController* findParentController() const;
    // Applies a pending 'AuCo'.
    void applyPendingAutoColor();
    int32 chooseAutoColorIndex() const;
    int32 previousTrackIndex(bool& found) const;
    void refreshIndex();
    bool refreshContrast();
    void refreshColorValue();
    void onParentChanged();

    MTrackEvent* track = nullptr;
    MRoot* root = nullptr;
    FObject* colorSet = nullptr;
    UValue* indexValue = nullptr;
    UValue* colorValue = nullptr;
    UValue* contrastValue = nullptr;
    uint32 defaultColor = kStandardDefaultColor;
    MTrackEventColorController* parent = nullptr;
    UValue* parentIndex = nullptr;
    bool attached = false;
};

// The preference "Auto Track Color Mode" (defaults group "Track", key "Auto Color Mode", filed as
// "Color" on the page "Editing/Project & Mixer", tag 1000, default "Use Default Event Color"): its
// options are the auto colour modes in order. The controller's start-up procedure
// ("MTrackEventColorController", level 50) files it when the preference manager exists.
namespace TrackColorPreferences {

using TrackEventPreferences::kProjectMixerPage;
inline constexpr const char8* kAutoColorName = "Color";
inline constexpr const char8* kTrackSection = "Track";
inline constexpr const char8* kAutoColorKey = "Auto Color Mode";
inline constexpr int32 kAutoColorTag = 1000;

// Files the preference with the process's preference manager; nothing without one, and nothing
// when it is filed already.
void registerPreferences();

} // namespace TrackColorPreferences
