// The multitrack audio device's recording preferences and device settings: the keys of its
// settings group ("PLUX Multitrack"), the device settings' keys and titles, and automatic
// monitoring's decision for one channel.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/ui/preferences/gpluxpreferences.h"

// Recording preferences, integers in the settings group named after the device.
inline constexpr const char8* kKeyRecordShiftSamples = "RecordShiftSamples";
inline constexpr const char8* kKeyRecordLatencyCompensation = "RecordLatencyCompensation";
inline constexpr const char8* kKeySupportBigger4GB = "SupportBigger4GBRecordedFile";
inline constexpr const char8* kKeyReleaseHardware = "ReleaseHardware";
inline constexpr const char8* kKeyPreRecordMilliseconds = "PreRecordMilliseconds";
inline constexpr const char8* kKeyAudioBoost = "AudioBoost";
inline constexpr const char8* kKeyPreloadSeconds = "PreloadSeconds";
inline constexpr const char8* kKeyReserveCpu = "ReserveCPU";
inline constexpr const char8* kKeyMultiProcessing = "MultiProcessing";
inline constexpr const char8* kKeyDisableCpuEnergySaving = "DisableCpuEnergySaving";
// Older keys, converted once: "PreloadAmount" + 2 becomes "PreloadSeconds", "InputLatency"
// becomes "RecordShiftSamples".
inline constexpr const char8* kKeyPreloadAmount = "PreloadAmount";
inline constexpr const char8* kKeyInputLatency = "InputLatency";

// Device settings of the preferences tree (section "PluxDeck").
inline constexpr const char8* kSettingsSection = "PluxDeck";
inline constexpr const char8* kKeyScrubVolume = "Scrub Volume";
inline constexpr const char8* kKeyScrubQualityMode = "Scrub Quality Mode";
inline constexpr const char8* kKeyScrubWithInserts = "Scrub With Inserts Mode";
inline constexpr const char8* kKeyAutoMonitoring = "Auto Monitoring";
inline constexpr const char8* kKeyLargeFileFormat = "Support Bigger 4GB Record File";
inline constexpr const char8* kKeyPreRecordSeconds = "Audio Pre-Record Seconds";
// The automatic monitoring modes' menu texts, in mode order.
inline constexpr const char16* kAutoMonitoringTitles[] = {u"Manual", u"While Record Enabled",
                                                          u"While Record Running", u"Tapemachine Style"};
// The large-file choice's menu texts: 0 splits, 1 writes RF64.
inline constexpr const char16* kLargeFileTitles[] = {u"Split Files", u"Use RF64 Format"};

// The preference entries' pages and tags.
inline constexpr const char16* kScrubPath = u"Transport/Scrub";
inline constexpr const char16* kPluxPage = kPluxPreferencePage;
enum DeckPreferenceTag : int32 {
    kPrefTagScrubVolume = 0,
    kPrefTagScrubQuality = 1,
    kPrefTagAutoMonitoring = 2,
    kPrefTagPreRecord = 3,
    kPrefTagScrubInserts = 4,
    kPrefTagLargeFiles = 5
};

// The registration bit of audio file types that can be recorded into.
inline constexpr int32 kRecordableTypeFlag = 0x20;

// Monitor states of a channel, and the answer that leaves it as it is.
inline constexpr int32 kMonitorOff = 0;
inline constexpr int32 kMonitorOn = 2;
inline constexpr int32 kMonitorLeaveAlone = -1;

// The monitor state automatic monitoring gives a channel: mode 1 on while record-enabled, 2 on
// while recording (or a start is pending), 3 on while recording or while record-enabled with the
// transport stopped; in mode 3 a channel that is not record-enabled is left alone unless its
// monitor is on. Mode 0 (and any other) leaves every channel alone.
int32 autoMonitorState(int32 mode, bool recordEnabled, bool recording, bool transportRunning,
                       int32 currentMonitor);
