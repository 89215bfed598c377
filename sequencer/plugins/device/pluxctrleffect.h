// `PluxCtrlEffect`, the host-side controller device of one plug-in instance, in the form its unit
// tree and parameter values stand on: the tag base of plug-in parameters, the flag word that
// marks a plug-in of the older format, and the conversions between a parameter's normalised
// value and its text, answered through the plug-in's edit controller holder when the device has
// one. The device holds one reference on that holder.
//
// Values made by the device hear message 2 (UValue::kDestroyed) when it goes away.
// Main thread only.
#pragma once

#include "sequencer/mixer/devices/pdevice.h"

class IPluxUnitInfo;
class IPluxProgramListData;
class PluxEditController;

class PluxCtrlEffect : public PDevice {
public:
    CMOBJECT_CLASS(PluxCtrlEffect, PDevice)

    // The plug-in parameter with id p is the device value with tag p + kParamTagBase.
    static constexpr int32 kParamTagBase = 4201;
    // Bits of the plug-in flag word.
    enum PluginFlags : int32 {
        kOlderFormat = 0x1, // a plug-in of the older format: its own text conversions
    };

    PluxCtrlEffect();
    PluxCtrlEffect(const char8* name, const char16* title);
    // The node copy, the flags and a reference of its own on the same edit controller holder.
    PluxCtrlEffect(const PluxCtrlEffect& other);
    // Tells its dependents 2 first, then drops the holder.
    ~PluxCtrlEffect() override;

    CmObject* clone() const override { return new PluxCtrlEffect(*this); }

    // Whether a tag names a plug-in parameter (compared unsigned, so -1 is one).
    static bool isPluginTag(int32 tag) {
        return static_cast<uint32>(tag) >= static_cast<uint32>(kParamTagBase);
    }
    static int32 tagOfParameter(int32 id) {
        return static_cast<int32>(static_cast<uint32>(id) + kParamTagBase);
    }
    static int32 parameterOfTag(int32 tag) {
        return static_cast<int32>(static_cast<uint32>(tag) - kParamTagBase);
    }

    // Takes a reference on holder (null drops it).
    void setEditController(PluxEditController* holder);
    PluxEditController* getEditController() const { return editController; }

    int32 getPluginFlags() const { return pluginFlags; }
    void setPluginFlags(int32 flags) { pluginFlags = flags; }
    bool isOlderFormat() const { return (pluginFlags & kOlderFormat) != 0; }

    // The plug-in's text of a normalised value of the parameter behind a tag; false without an
    // edit controller or when the plug-in fails.
    virtual bool normalizedToText(int32 tag, double normalized, String& out);
    // The plug-in's normalised value of a text; false without an edit controller or on failure.
    virtual bool textToNormalized(int32 tag, const String& text, double& out);
    // The older format's own conversions; false here (no plug-in of that format is hosted).
    virtual bool olderFormatText(int32 tag, double normalized, String& out);
    virtual bool olderFormatToNormalized(int32 tag, const String& text, double& out);

    // The plug-in's unit information and program data interfaces, null when it has none.
    virtual IPluxUnitInfo* getPluginUnitInfo();
    virtual IPluxProgramListData* getPluginProgramListData();

private:
    PluxEditController* editController = nullptr;
    IPluxProgramListData* programListData = nullptr;
    int32 pluginFlags = 0;
};
