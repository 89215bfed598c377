// The text crash report: what one fault appends to the crash log, and the async-signal-safe
// pieces it is gathered with.
//
// Everything here may run inside a signal handler: no allocation, no locks, no stdio; only
// open, read, pread, close and process_vm_readv. The caller owns every buffer. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

struct CrashReportInput {
    const char8* programName = "";
    const char8* versionText = "";
    const char8* buildText = "";
    // Local date and time of the fault.
    int32 day = 0, month = 0, year = 0, hour = 0, minute = 0;
    // Build time of the program file (seconds since 1970) and its ctime text without the newline;
    // the time-stamp block is left out when the text is empty.
    uint32 timestamp = 0;
    const char8* timestampText = "";
    const char8* programPath = "";
    uint32 code = 0;
    uint64 faultAddress = 0;
    // Empty when the module of the address is unknown; section 0 when no section holds it.
    const char8* moduleName = "";
    int32 section = 0;
    uint64 sectionOffset = 0;
    bool bytesReadable = false;
    uint8 bytes[32] = {};
};

// Writes the report into out (at most capacity bytes, never terminated); answers its length.
int32 formatCrashReport(const CrashReportInput& input, char8* out, int32 capacity);

// The name of an exception code; "" for a code outside the table.
const char8* exceptionName(uint32 code);

// The module (the file mapped at the address, from /proc/self/maps) and, from its ELF section
// table, the number of the allocated section that holds the address and the offset within it.
// moduleName receives the full path; false when no file mapping holds the address.
bool findModuleSection(uint64 address, char8* moduleName, int32 nameCapacity, int32& section,
                       uint64& sectionOffset);

// Copies 32 bytes at address through process_vm_readv, so that unmapped memory cannot fault.
bool readCodeBytes(uint64 address, uint8 (&bytes)[32]);

// Splits seconds since 1970 (already shifted to local time) into a calendar date and time.
void splitCivilTime(int64 seconds, int32& day, int32& month, int32& year, int32& hour, int32& minute);
