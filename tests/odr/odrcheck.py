"""Finds two different definitions of one name with external linkage in one test program.

The linker keeps one copy of a weak definition (an inline member function, a vtable, a typeinfo)
however many objects bring it, and does not look whether they are the same: two classes of one
name in two source files of one program share one destructor, one vtable, and the program runs
whichever copy the linker kept. This check reads the symbol tables of a program's objects and
compares every C++ symbol with external linkage that more than one object defines: the copies
must be the same code or data (the same bytes and the same relocations, whose targets count by
name), and no copy may be a strong definition beside inline ones. Names in an anonymous namespace
are local symbols and are not compared.

The objects are the program's own and those of the test support libraries it links, all built
with the test programs' options, so that one inline function compiles to the same bytes in
each. The product libraries are built with other options and are left out.

Usage: odrcheck.py <program list> [--expect <name>...]
  The program list has one line per program: its name and its own object files, then a field
  "|" and the objects of the test support libraries it links, all separated by tabs. Exits 1 and
  names each fault when it finds one, 0 otherwise. With --expect it passes only when the classes
  (or namespaces) at fault are exactly the ones given.
"""

import hashlib
import re
import struct
import subprocess
import sys

SHT_SYMTAB = 2
SHT_RELA = 4
SHT_NOBITS = 8
STB_GLOBAL = 1
STB_WEAK = 2
STB_GNU_UNIQUE = 10
STT_OBJECT = 1
STT_SECTION = 3
SHN_LORESERVE = 0xFF00
# The standard library's names (std::, its abbreviations Sa, Sb, Ss, Si, So, Sd, and GCC's
# __gnu_cxx:: and __cxxabiv1::), whatever their template arguments: their inline code compiles
# differently from one translation unit to the next with what else the unit instantiates (which
# exception paths stay), and none of them is ours to define. The global operators new and delete
# are the program's to replace: tests/support/allocationcount.cpp defines them weak so that a test
# that needs its own (one that fails on request) keeps it.
LIBRARY_NAMES = re.compile(
    r"^_Z((T[VIST]|TH|TW|GV)?N?[KVr]*(St|S[absiod]|9__gnu_cxx|10__cxxabiv1)|nw|na|dl|da)")


class ObjectFile:
    """The C++ symbols with external linkage an ELF64 little-endian object defines."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            self.data = f.read()
        data = self.data
        if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
            raise ValueError(path + ": not an ELF64 little-endian object")
        shoff, = struct.unpack_from("<Q", data, 0x28)
        shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
        self.sections = []
        for i in range(shnum):
            fields = struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize)
            self.sections.append(fields)
        names = self.sections[shstrndx]
        self.section_names = [self._string(names[4], s[0]) for s in self.sections]
        self.symbols = []
        self.defined = {}
        for s in self.sections:
            if s[1] == SHT_SYMTAB:
                self._read_symbols(s)
        self.relocations = {}
        for s in self.sections:
            if s[1] == SHT_RELA:
                self.relocations.setdefault(s[7], []).append(s)

    def _string(self, table_offset, offset):
        end = self.data.index(b"\0", table_offset + offset)
        return self.data[table_offset + offset:end].decode("utf-8", "replace")

    def _read_symbols(self, table):
        strings = self.sections[table[6]][4]
        offset, size = table[4], table[5]
        for at in range(offset, offset + size, 24):
            name, info, _, shndx, value, length = struct.unpack_from("<IBBHQQ", self.data, at)
            text = self._string(strings, name) if name else ""
            self.symbols.append((text, info & 0xF, shndx))
            bind = info >> 4
            if bind not in (STB_GLOBAL, STB_WEAK, STB_GNU_UNIQUE):
                continue
            if shndx == 0 or shndx >= SHN_LORESERVE or not text.startswith("_Z"):
                continue
            if LIBRARY_NAMES.match(text):
                continue
            self.defined[text] = (bind, info & 0xF, shndx, value, length)

    def fingerprint(self, name):
        """The definition as (binding, symbol type, a digest of its bytes and relocations).
        Relocation targets count by name."""
        bind, kind, shndx, value, length = self.defined[name]
        section = self.sections[shndx]
        digest = hashlib.sha1()
        digest.update(struct.pack("<Q", length))
        if section[1] != SHT_NOBITS:
            start = section[4] + value
            digest.update(self.data[start:start + length])
        found = []
        for rela in self.relocations.get(shndx, []):
            for at in range(rela[4], rela[4] + rela[5], 24):
                offset, info, addend = struct.unpack_from("<QQq", self.data, at)
                if value <= offset < value + length:
                    found.append((offset, info, addend))
        for offset, info, addend in sorted(found):
            target, target_kind, target_section = self.symbols[info >> 32]
            if target_kind == STT_SECTION:
                # Where in a section of string literals or constants a target lies depends on
                # everything else the object holds: only the section counts.
                target = "section " + self.section_names[target_section].split(".")[1]
                addend = 0
            digest.update(("%d %d %s %d;" % (offset - value, info & 0xFFFFFFFF, target,
                                             addend)).encode())
        return bind, kind, digest.hexdigest()


def demangle(names):
    """The names as c++filt writes them (as they are where it cannot run)."""
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                             check=True).stdout.split("\n")
        return out[:len(names)]
    except (OSError, subprocess.CalledProcessError):
        return names


def owner(demangled):
    """The class a member, vtable or typeinfo belongs to (the namespace of a function in one; a
    global function's own name)."""
    for prefix in ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
                   "construction vtable for ", "guard variable for "):
        if demangled.startswith(prefix):
            return demangled[len(prefix):]
    # The qualified name: what comes before the parameter list, after any return type.
    depth = 0
    end = len(demangled)
    for i, c in enumerate(demangled):
        if c in "<(":
            if c == "(" and depth == 0 and i > 0 and not demangled.startswith("operator", i - 8):
                end = i
                break
            depth += 1 if c == "<" else 0
        elif c == ">":
            depth -= 1
    name = demangled[:end]
    depth = 0
    start = 0
    cut = -1
    for i, c in enumerate(name):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif depth == 0 and c == " ":
            start = i + 1
        elif depth == 0 and c == ":" and name[i + 1:i + 2] == ":":
            cut = i
    return name[start:cut] if cut > start else name[start:]


_support_objects = {}


def support_object(path):
    """A support library's object, read once per run: every program links the same ones."""
    if path not in _support_objects:
        _support_objects[path] = ObjectFile(path)
    return _support_objects[path]


def check_program(own, libraries):
    """The faults among one program's objects: own are its own objects, libraries those of the
    test support libraries it links. Code compiled for an executable (-fPIE) and for a static
    library (-fPIC) differs in its bytes, so functions are compared within each of the two; data
    (vtables, typeinfo), and a strong definition beside weak ones, across both."""
    objects = [(ObjectFile(p), 0) for p in own] + [(support_object(p), 1) for p in libraries]
    where = {}
    for obj, group in objects:
        for name in obj.defined:
            where.setdefault(name, []).append((obj, group))
    faults = {}
    for name, holders in where.items():
        if len(holders) < 2:
            continue
        prints = [(group, obj.fingerprint(name)) for obj, group in holders]
        strong = sum(1 for _, (bind, _, _) in prints if bind == STB_GLOBAL)
        if strong > 1:
            # Two strong definitions are the linker's own error, where both objects are linked
            # (a library's object is linked only where the program uses it).
            continue
        if strong:
            # The linker takes the strong one for all and drops every inline copy unseen.
            faults[name] = holders
            continue
        data = all(kind == STT_OBJECT for _, (_, kind, _) in prints)
        groups = {}
        for group, (_, _, digest) in prints:
            groups.setdefault(0 if data else group, set()).add(digest)
        if any(len(digests) > 1 for digests in groups.values()):
            faults[name] = holders
    if not faults:
        return {}
    names = sorted(faults)
    by_owner = {}
    for name, text in zip(names, demangle(names)):
        by_owner.setdefault(owner(text), []).append((text, [obj.path for obj, _ in faults[name]]))
    return by_owner


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    expected = None
    if "--expect" in argv:
        at = argv.index("--expect")
        expected = set(argv[at + 1:])
        argv = argv[:at]
    found = set()
    with open(argv[1]) as f:
        for line in f:
            fields = [field for field in line.rstrip("\n").split("\t") if field]
            if len(fields) < 2:
                continue
            program, paths = fields[0], fields[1:]
            own = paths[:paths.index("|")] if "|" in paths else paths
            libraries = paths[len(own) + 1:]
            for name, symbols in sorted(check_program(own, libraries).items()):
                found.add(name)
                print("%s: two different definitions in %s:" % (program, name))
                for text, holders in symbols:
                    print("  %s in %s" % (text, ", ".join(holders)))
    if expected is not None:
        if found == expected:
            print("found exactly: " + ", ".join(sorted(found)))
            return 0
        print("expected faults in: %s; found: %s" % (", ".join(sorted(expected)),
                                                       ", ".join(sorted(found)) or "none"))
        return 1
    if found:
        print("Give a class that only one source uses internal linkage (an anonymous namespace), "
              "a name of its own, or one shared definition in tests/support/.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
