/*
 * Turns a crash into a text report and supplies the facts for it. findModuleSection looks an
 * address up in the process's own memory map and then in the ELF file mapped there, readCodeBytes
 * copies the code at an address, and splitCivilTime breaks a time into calendar fields;
 * formatCrashReport lays given values out in the caller's buffer. The functions share no mutable
 * state. They work with fixed buffers and system calls and allocate nothing on the heap, so they
 * do not depend on an intact one.
 */
#include "sequencer/win/crash/crashreport.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// An append-only text buffer that silently stops at its end.
struct Writer {
    char8* out;
    int32 capacity;
    int32 length = 0;

    void put(char8 c) {
        if (length < capacity) out[length++] = c;
    }
    void text(const char8* s) {
        for (; s && *s; s++) put(*s);
    }
    // width is a minimum: hex(10, 2, true) gives "0A", and a longer value is printed in full. The
    // loop runs at least once, so zero still gives a digit.
    void hex(uint64 value, int32 width, bool upper) {
        const char8* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char8 buffer[16];
        int32 n = 0;
        do {
            buffer[n++] = digits[value & 15];
            value >>= 4;
        } while (value && n < 16);
        for (int32 i = n; i < width; i++) put('0');
        while (n) put(buffer[--n]);
    }
    // Right-aligned in width with fill (as "%8x" pads with blanks, "%.4d" with zeros).
    void decimal(int64 value, int32 width, char8 fill) {
        char8 buffer[24];
        int32 n = 0;
        bool negative = value < 0;
        // Negating value + 1 and adding the 1 back as unsigned avoids the overflow that negating
        // the smallest int64 would cause.
        uint64 magnitude = negative ? uint64(-(value + 1)) + 1 : uint64(value);
        do {
            buffer[n++] = char8('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        int32 used = n + (negative ? 1 : 0);
        // The sign goes before zeros but after blanks: -5 in width 4 is "-005" with zeros and two
        // blanks, then "-5", with blanks.
        if (negative && fill == '0') put('-');
        for (int32 i = used; i < width; i++) put(fill);
        if (negative && fill != '0') put('-');
        while (n) put(buffer[--n]);
    }
    void blankHex(uint64 value, int32 width) {
        char8 buffer[16];
        int32 n = 0;
        do {
            buffer[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value && n < 16);
        for (int32 i = n; i < width; i++) put(' ');
        while (n) put(buffer[--n]);
    }
};

const char8 kDoubleRule[] = "===================================================================";
const char8 kRule[] = "-------------------------------------------------------------------";

struct CodeName {
    uint32 code;
    const char8* name;
};

const CodeName kCodeNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

bool readAll(int fd, uint64 offset, void* buffer, size_t size) {
    return pread(fd, buffer, size, off_t(offset)) == ssize_t(size);
}

// Parses one hexadecimal number of a maps line; p moves past it.
uint64 parseHex(const char8*& p) {
    // Only lower-case digits are read, as the kernel writes them. Parsing stops at the first other
    // character: "7f00-" gives 0x7f00 and leaves p on the dash.
    uint64 value = 0;
    for (;; p++) {
        char8 c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + uint64(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + uint64(c - 'a' + 10);
        else
            return value;
    }
}

bool samePath(const char8* a, const char8* b) {
    for (; *a && *a == *b; a++, b++) {
    }
    return *a == *b;
}

// The section that holds address in the ELF file at path, mapped from base (its lowest mapping):
// its index in the section table (index 0 is the null section, so real sections count from 1)
// and the offset inside it.
bool findSection(const char8* path, uint64 address, uint64 base, int32& section, uint64& offset) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    Elf64_Ehdr header;
    bool found = false;
    // The tables are read straight into 64-bit structures, so the class and both entry sizes must
    // match before either is walked.
    if (readAll(fd, 0, &header, sizeof(header)) && header.e_ident[EI_MAG0] == ELFMAG0 &&
        header.e_ident[EI_MAG1] == ELFMAG1 && header.e_ident[EI_MAG2] == ELFMAG2 &&
        header.e_ident[EI_MAG3] == ELFMAG3 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
        header.e_shentsize == sizeof(Elf64_Shdr) && header.e_phentsize == sizeof(Elf64_Phdr)) {
        // Section addresses of a fixed executable are absolute; those of a position-independent
        // file are relative to where its first loadable segment was put.
        uint64 vaddr = address;
        if (header.e_type == ET_DYN) {
            uint64 firstLoad = 0;
            for (int32 i = 0; i < header.e_phnum && i < 256; i++) {
                Elf64_Phdr ph;
                if (!readAll(fd, header.e_phoff + uint64(i) * sizeof(ph), &ph, sizeof(ph))) break;
                if (ph.p_type == PT_LOAD) {
                    // A mapping starts on a page boundary, so the segment's address is rounded
                    // down to 4096 bytes to correspond to base.
                    firstLoad = ph.p_vaddr & ~uint64(0xFFF);
                    break;
                }
            }
            // With base 0x10000, first segment 0 and address 0x11234 this is 0x1234; a section at
            // 0x1000 of size 0x500 then holds it at offset 0x234.
            vaddr = address - base + firstLoad;
        }
        for (int32 i = 1; i < header.e_shnum && i < 4096 && !found; i++) {
            Elf64_Shdr sh;
            if (!readAll(fd, header.e_shoff + uint64(i) * sizeof(sh), &sh, sizeof(sh))) break;
            // Sections without SHF_ALLOC take no memory at run time, so their address fields must
            // not match. The end is exclusive.
            if ((sh.sh_flags & SHF_ALLOC) && sh.sh_addr <= vaddr && vaddr < sh.sh_addr + sh.sh_size) {
                section = i;
                offset = vaddr - sh.sh_addr;
                found = true;
            }
        }
    }
    close(fd);
    return found;
}

} // namespace

const char8* exceptionName(uint32 code) {
    for (const CodeName& entry : kCodeNames)
        if (entry.code == code) return entry.name;
    return "";
}

// Returns the number of characters written, never more than capacity; text beyond that is dropped
// and no terminating zero is added.
int32 formatCrashReport(const CrashReportInput& in, char8* out, int32 capacity) {
    Writer w{out, capacity};
    w.text("\r\n");
    w.text(kDoubleRule);
    w.text("\r\n");
    w.text(in.programName);
    w.put(' ');
    w.text(in.versionText);
    w.text(" Build ");
    w.text(in.buildText);
    w.text(" - ");
    w.decimal(in.day, 0, ' ');
    w.put('.');
    w.decimal(in.month, 0, ' ');
    w.put('.');
    w.decimal(in.year, 4, '0');
    w.put(' ');
    w.decimal(in.hour, 0, ' ');
    w.put(':');
    w.decimal(in.minute, 2, '0');
    w.text("\r\n");
    w.text(kRule);
    w.text("\r\n");
    if (in.timestampText && *in.timestampText) {
        w.text("Timestamp is ");
        w.blankHex(in.timestamp, 8);
        w.text(" (");
        w.text(in.timestampText);
        w.text(")\r\n");
        w.text(in.programPath);
        w.text("\r\n");
        w.text(kRule);
        w.text("\r\n");
    }
    w.text("Exception code: ");
    w.hex(in.code, 8, true);
    w.put(' ');
    w.text(exceptionName(in.code));
    w.text("\r\n");
    w.text("Fault address:  ");
    // Only the low 32 bits are shown, in eight digits: 0x7F0012345678 prints as 12345678.
    w.hex(in.faultAddress & 0xFFFFFFFFu, 8, true);
    w.put(' ');
    w.hex(uint64(in.section), 2, true);
    w.put(':');
    w.hex(in.sectionOffset & 0xFFFFFFFFu, 8, true);
    w.put(' ');
    w.text(in.moduleName && *in.moduleName ? in.moduleName : "(unknown module)");
    w.text("Bytes at CS:EIP:\r\n");
    for (int32 line = 0; line < 2; line++) {
        for (int32 i = 0; i < 16; i++) {
            if (in.bytesReadable)
                w.hex(in.bytes[line * 16 + i], 2, false);
            else
                w.text("??");
            w.put(' ');
        }
        w.text("\r\n");
    }
    w.text("\r\n");
    return w.length;
}

bool findModuleSection(uint64 address, char8* moduleName, int32 nameCapacity, int32& section,
                       uint64& sectionOffset) {
    // Set before the first return, so the caller has defined values on failure too.
    section = 0;
    sectionOffset = 0;
    if (!moduleName || nameCapacity < 2) return false;
    moduleName[0] = 0;
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Lines come in address order, so the lowest mapping of a file (offset 0) is met before the
    // mapping that holds the address. A line longer than the buffer is cut.
    char8 line[1024];
    char8 basePath[1024] = {};
    uint64 base = 0;
    int32 used = 0;
    bool found = false;
    char8 buffer[4096];
    ssize_t n;
    // A chunk can end anywhere in a line; line and used live outside the loop, so a line split
    // between two reads is joined.
    while (!found && (n = read(fd, buffer, sizeof(buffer))) > 0) {
        for (ssize_t i = 0; i < n && !found; i++) {
            char8 c = buffer[i];
            if (c != '\n') {
                if (used < int32(sizeof(line)) - 1) line[used++] = c;
                continue;
            }
            line[used] = 0;
            used = 0;
            const char8* p = line;
            uint64 start = parseHex(p);
            if (*p++ != '-') continue;
            uint64 end = parseHex(p);
            while (*p == ' ') p++;
            while (*p && *p != ' ') p++; // permissions
            while (*p == ' ') p++;
            uint64 offset = parseHex(p);
            for (int32 field = 0; field < 2; field++) { // device and inode
                while (*p == ' ') p++;
                while (*p && *p != ' ') p++;
            }
            while (*p == ' ') p++;
            // Anonymous memory and names such as [stack] have no file path and are skipped, even
            // when they hold the address.
            if (*p != '/') continue;
            // The first mapping at offset 0 gives the file's base; a further one of the same file
            // right after it does not move it.
            if (offset == 0 && !samePath(p, basePath)) {
                int32 k = 0;
                for (; p[k] && k < int32(sizeof(basePath)) - 1; k++) basePath[k] = p[k];
                basePath[k] = 0;
                base = start;
            }
            if (address >= start && address < end) {
                int32 k = 0;
                for (; p[k] && k < nameCapacity - 1; k++) moduleName[k] = p[k];
                moduleName[k] = 0;
                found = true;
                // When the last recorded start belongs to another file, the base is worked back
                // from this mapping: start 0x9000 at offset 0x2000 gives 0x7000.
                if (!samePath(p, basePath)) base = start - offset;
            }
        }
    }
    close(fd);
    if (!found) return false;
    // A file that cannot be read or has no matching section still leaves the module name valid, so
    // the answer stays true with section 0.
    if (!findSection(moduleName, address, base, section, sectionOffset)) {
        section = 0;
        sectionOffset = 0;
    }
    return true;
}

// The kernel does the copying, so an unmapped address yields an error or a short count instead of
// a second fault. All 32 bytes must arrive, or the answer is false.
bool readCodeBytes(uint64 address, uint8 (&bytes)[32]) {
    iovec local{bytes, sizeof(bytes)};
    iovec remote{reinterpret_cast<void*>(address), sizeof(bytes)};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == ssize_t(sizeof(bytes));
}

void splitCivilTime(int64 seconds, int32& day, int32& month, int32& year, int32& hour, int32& minute) {
    int64 days = seconds / 86400;
    int64 rest = seconds % 86400;
    // Division truncates towards zero, so a time before 1970 needs this borrow: -1 gives rest
    // 86399 and day -1, which is 23:59 on 31 December 1969.
    if (rest < 0) {
        rest += 86400;
        days--;
    }
    hour = int32(rest / 3600);
    minute = int32(rest / 60 % 60);
    // Days since 1970-01-01 to a proleptic Gregorian date.
    int64 z = days + 719468;
    // An era is 400 years, or 146097 days. The subtraction for negative z makes the division round
    // down.
    int64 era = (z >= 0 ? z : z - 146096) / 146097;
    int64 doe = z - era * 146097;
    int64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Years here begin in March, which puts the leap day last; doy counts from 1 March.
    int64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March span 153 days. For second 0, doy is 306 and mp is 10, and the lines
    // below give day 1, month 1, year 1970.
    int64 mp = (5 * doy + 2) / 153;
    day = int32(doy - (153 * mp + 2) / 5 + 1);
    month = int32(mp < 10 ? mp + 3 : mp - 9);
    year = int32(yoe + era * 400 + (month <= 2 ? 1 : 0));
}
