/*
 * Maps each power operation to its system name and gives every optional operation a failing
 * default, so that a backend overrides just the ones it has. The older set fails with false, the
 * newer one with kPowerNotImplemented. The defaults leave their reference arguments untouched, so
 * a caller must check the result before it reads them.
 */
#include "sequencer/foundation/modules/ipowerbackend.h"

const char8* powerOperationName(PowerOperation op) {
    // Indexed by the enum's value, so the order must stay that of PowerOperation: kPowerEnumerate
    // is 8 and picks the ninth entry.
    static const char8* const names[] = {
        "GetActivePwrScheme",      "EnumPwrSchemes",          "WritePwrScheme",
        "GetCurrentPowerPolicies", "WriteProcessorPwrScheme", "ReadProcessorPwrScheme",
        "SetActivePwrScheme",      "DeletePwrScheme",         "PowerEnumerate",
        "PowerGetActiveScheme",    "PowerSetActiveScheme",    "PowerDuplicateScheme",
        "PowerDeleteScheme",       "PowerReadFriendlyName",   "PowerWriteFriendlyName",
        "PowerWriteACValueIndex",  "PowerWriteDCValueIndex",
    };
    // Stops the build when an operation is added without a name, but does not notice two names
    // swapped.
    static_assert(sizeof(names) / sizeof(names[0]) == uint32(PowerOperation::kCount));
    const uint32 i = uint32(op);
    // kCount and anything above it give an empty string, not null.
    return i < uint32(PowerOperation::kCount) ? names[i] : "";
}

// A backend that lacks an operation answers failure for it.
bool IPowerBackend::getActivePwrScheme(uint32&) {
    return false;
}
bool IPowerBackend::enumPwrSchemes(PowerSchemeCallback, void*) {
    return false;
}
bool IPowerBackend::writePwrScheme(uint32&, const char16*, const char16*, const PowerSchemePolicy&) {
    return false;
}
bool IPowerBackend::getCurrentPowerPolicies(GlobalPowerPolicy&, PowerSchemePolicy&) {
    return false;
}
bool IPowerBackend::writeProcessorPwrScheme(uint32, const ProcessorPowerPolicy&) {
    return false;
}
bool IPowerBackend::readProcessorPwrScheme(uint32, ProcessorPowerPolicy&) {
    return false;
}
bool IPowerBackend::setActivePwrScheme(uint32) {
    return false;
}
bool IPowerBackend::deletePwrScheme(uint32) {
    return false;
}

// This set needs a nonzero code: a plain false would convert to 0, which is kPowerSuccess.
uint32 IPowerBackend::powerEnumerate(uint32, TUID&) {
    return kPowerNotImplemented;
}
uint32 IPowerBackend::powerGetActiveScheme(TUID&) {
    return kPowerNotImplemented;
}
uint32 IPowerBackend::powerSetActiveScheme(const TUID&) {
    return kPowerNotImplemented;
}
uint32 IPowerBackend::powerDuplicateScheme(const TUID&, TUID&) {
    return kPowerNotImplemented;
}
uint32 IPowerBackend::powerDeleteScheme(const TUID&) {
    return kPowerNotImplemented;
}
uint32 IPowerBackend::powerReadFriendlyName(const TUID&, char16*, uint32&) {
    return kPowerNotImplemented;
}
uint32 IPowerBackend::powerWriteFriendlyName(const TUID&, const char16*, uint32) {
    return kPowerNotImplemented;
}
uint32 IPowerBackend::powerWriteACValueIndex(const TUID&, const TUID&, const TUID&, uint32) {
    return kPowerNotImplemented;
}
uint32 IPowerBackend::powerWriteDCValueIndex(const TUID&, const TUID&, const TUID&, uint32) {
    return kPowerNotImplemented;
}
