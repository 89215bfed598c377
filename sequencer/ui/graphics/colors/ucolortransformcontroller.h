// `UColorTransformController`: the controller the appearance preferences bind their three
// sliders to. It publishes the values "deltaH", "deltaS" and "deltaL" (range default ± range of
// the bound transform, disabled and 0 without one), hands the user's edits to the transform and
// tells its dependents (deferred, message 1). It remembers the deltas of the last snapshot, so
// the page can tell a change and go back to it, and stores them as "dH", "dS", "dL" in its
// attributes.
//
// Lives with its preference page; keeps the bound transform referenced. Main thread.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class IColorTransform;
class UIntDefValue;

class UColorTransformController : public FController {
public:
    FOBJECT_TYPE(UColorTransformController, FController)

    explicit UColorTransformController(IColorTransform* transform = nullptr);
    ~UColorTransformController() override;
    UColorTransformController(const UColorTransformController&) = delete;
    UColorTransformController& operator=(const UColorTransformController&) = delete;
    CmObject* clone() const override { return nullptr; }

    // Replaces the bound transform (null unbinds) and binds the values to a new one.
    void setTransform(IColorTransform* transform);
    IColorTransform* getTransform() const { return transform; }
    // The values follow the transform's ranges, defaults and deltas, enabled, and the deltas are
    // remembered; without a transform the values are 0 and disabled.
    void bindValues();
    // "deltaH", "deltaS", "deltaL"; null for any other name.
    UValue* findValue(const char8* name) override;
    // An edit of one of the values goes to the transform; any notification with a bound
    // transform is passed on, deferred, as message 1.
    void notify(CmObject* sender, int32 message) override;

    // "dH", "dS", "dL" from the three values.
    bool storeAttributes(FAttributes& attributes) override;
    // setDeltas with "dH", "dS", "dL" when all three are there; true.
    bool restoreAttributes(FAttributes& attributes) override;
    // Remembers the deltas and hands them to the transform; message 1.
    void setDeltas(int32 hue, int32 saturation, int32 lightness);
    // The transform goes back to its defaults, which the settings take where missing; the values
    // follow; message 1.
    void reset();
    // The transform's deltas to and from the colour groups' settings.
    void saveSettings();
    void loadSettings();
    // The remembered deltas go back into the values and the transform.
    void revert();
    void setPending() { pending = true; }
    bool isPending() const { return pending; }
    // Deferred message 1; the transform's deltas are remembered and no edit is pending.
    void snapshot();
    // True when a delta of the transform differs from the remembered one.
    bool isModified() const;
    // revert when the transform was changed and no edit is pending.
    void revertIfUnchanged();

private:
    IColorTransform* transform = nullptr;
    UIntDefValue* values[3];
    int32 remembered[3] = {0, 0, 0};
    bool pending = false;
};
