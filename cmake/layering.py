#!/usr/bin/env python3
"""Checks every #include of the program's sources against the list of areas.

The top-level CMakeLists.txt holds the list of areas in layer order and the folders that stand
in for the platform; the layering test passes both in (seq_layering_arguments):

  --area=<name>:<target>:<folder>[,<folder>...]:[<area>[,<area>...]]
  --seam=<folder>:<family>[,<family>...]

A file belongs to the area with the longest folder that holds it. It may include the headers of
its own library's areas (one group, one layer) and of the areas it uses; every other header of
an area is an error, as is a header of the tree that belongs to no area (a test helper, say).
Headers of the window system, drawing, OpenGL, audio-server and MIDI libraries may be included
only inside a seam that names their family.

Each error is printed as "<file>:<line>: <what>", the file relative to the root; the exit status
is 0 when there is none, 1 when there are errors, 2 when the arguments are wrong.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx")

# The header names of each family of platform headers, matched against the include's text.
PLATFORM_FAMILIES = {
    "x11": re.compile(r"^(X11/|xcb/|xkbcommon/)"),
    "cairo": re.compile(r"^cairo(/|\.h$|-)"),
    "pango": re.compile(r"^pango"),
    "glx": re.compile(r"^GL/glx"),
    "jack": re.compile(r"^jack/"),
    "alsa": re.compile(r"^(alsa/|(sys/)?asoundlib\.h$)"),
    "fontconfig": re.compile(r"^fontconfig/"),
    "harfbuzz": re.compile(r"^(harfbuzz/|hb\.h$|hb-)"),
    "freetype": re.compile(r"^(ft2build\.h$|freetype/|FT_)"),
    "png": re.compile(r"^(png\.h$|pngconf\.h$|libpng)"),
    "jpeg": re.compile(r"^(jpeglib\.h$|jerror\.h$|jconfig\.h$|jmorecfg\.h$)"),
    "gif": re.compile(r"^gif_lib\.h$"),
}

FAMILY_NAMES = {"x11": "X11", "cairo": "Cairo", "pango": "Pango", "glx": "GLX", "jack": "JACK", "alsa": "ALSA",
              "fontconfig": "fontconfig", "harfbuzz": "HarfBuzz", "freetype": "FreeType", "png": "libpng",
              "jpeg": "libjpeg", "gif": "giflib"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


# Comments, raw strings and ordinary strings and characters (which end at the end of the line).
LEXEMES = re.compile(
    r"//[^\n]*"
    r"|/\*.*?(?:\*/|\Z)"
    r'|(?<![A-Za-z0-9_])(?:u8|u|U|L)?R"(?P<delimiter>[^()\\\s]{0,16})\(.*?(?:\)(?P=delimiter)"|\Z)'
    r'|"(?:\\.|[^"\\\n])*"'
    r"|'(?:\\.|[^'\\\n])*'",
    re.DOTALL,
)


def blank(text):
    return re.sub(r"[^\n]", " ", text)


def without_comments(text):
    """Blanks comments and raw strings, keeping every line break, so that an include written
    in a comment or in a raw string is not taken for one."""

    def replace(match):
        lexeme = match.group(0)
        return lexeme if lexeme[0] in "\"'" else blank(lexeme)

    return LEXEMES.sub(replace, text)


class Area:
    def __init__(self, rank, name, target, folders, uses):
        self.rank = rank
        self.name = name
        self.target = target
        self.folders = folders
        self.uses = uses


class ArgumentError(Exception):
    pass


def parse_areas(specs):
    areas = {}
    order = []
    for spec in specs:
        fields = spec.split(":")
        if len(fields) != 4 or not fields[0] or not fields[1] or not fields[2]:
            raise ArgumentError(f"--area={spec}: give <name>:<target>:<folders>:<uses>")
        name, target, folders, uses = fields
        if name in areas:
            raise ArgumentError(f"--area={spec}: {name} is listed twice")
        used = [u for u in uses.split(",") if u]
        for use in used:
            if use not in areas:
                raise ArgumentError(f"--area={spec}: {use} is not an area listed before {name}")
        # A group is one layer: its areas share the rank of its first area.
        rank = len(order)
        if order and areas[order[-1]].target == target:
            rank = areas[order[-1]].rank
        elif any(a.target == target for a in areas.values()):
            raise ArgumentError(f"--area={spec}: the areas of {target} must follow each other")
        areas[name] = Area(rank, name, target, [f.strip("/") for f in folders.split(",")], set(used))
        order.append(name)
    if not areas:
        raise ArgumentError("no --area given")
    return areas


def parse_seams(specs):
    seams = []
    for spec in specs:
        folder, _, families = spec.partition(":")
        names = [f for f in families.split(",") if f]
        if not folder or not names:
            raise ArgumentError(f"--seam={spec}: give <folder>:<family>[,<family>...]")
        for name in names:
            if name not in PLATFORM_FAMILIES:
                raise ArgumentError(f"--seam={spec}: {name} is not one of {', '.join(PLATFORM_FAMILIES)}")
        seams.append((folder.strip("/"), set(names)))
    return seams


def inside(path, folder):
    return path == folder or path.startswith(folder + "/")


class Checker:
    def __init__(self, root, areas, seams):
        self.root = root
        self.areas = areas
        self.seams = seams
        self.folders = sorted(
            ((folder, area) for area in areas.values() for folder in area.folders),
            key=lambda entry: len(entry[0]),
            reverse=True,
        )
        # Public include folders of the components (components/halyx/include for "halyx/...").
        self.include_roots = [
            os.path.join(folder, "include")
            for folder, _ in self.folders
            if os.path.isdir(os.path.join(root, folder, "include"))
        ]
        self.errors = []

    def area_of(self, path):
        for folder, area in self.folders:
            if inside(path, folder):
                return area
        return None

    def exists(self, path):
        return os.path.isfile(os.path.join(self.root, path))

    def resolve(self, source, quoted, text):
        """Gives the header's path relative to the root, or None when it lies outside the tree."""
        candidates = []
        if quoted:
            candidates.append(os.path.join(os.path.dirname(source), text))
        candidates.append(text)
        candidates.extend(os.path.join(folder, text) for folder in self.include_roots)
        for candidate in candidates:
            path = os.path.normpath(candidate)
            if not path.startswith("..") and self.exists(path):
                return path
        # A header that is missing still counts for the area its path names.
        path = os.path.normpath(text)
        if quoted and self.area_of(path) is not None:
            return path
        return None

    def report(self, source, line, message):
        self.errors.append(f"{source}:{line}: {message}")

    def check_platform_header(self, source, line, shown, text):
        for family, pattern in PLATFORM_FAMILIES.items():
            if pattern.search(text):
                seams = [folder for folder, families in self.seams if family in families]
                if not any(inside(source, folder) for folder in seams):
                    where = ", ".join(seams) if seams else "no folder yet"
                    kind = FAMILY_NAMES[family]
                    self.report(
                        source,
                        line,
                        f"includes the {kind} header {shown} outside the platform seams"
                        f" (only {where} may include {kind} headers)",
                    )
                return

    def check_area_header(self, source, area, line, shown, header):
        used = self.area_of(header)
        if used is None:
            self.report(source, line, f"includes {shown}, which belongs to no area of the program")
        elif used.target == area.target or used.name in area.uses:
            return
        elif used.rank > area.rank:
            self.report(source, line, f"includes {shown} of area {used.name}, which lies above {area.name}")
        else:
            self.report(source, line, f"includes {shown} of area {used.name}, which {area.name} may not use")

    def check_file(self, source):
        area = self.area_of(source)
        if area is None:
            self.report(source, 1, "belongs to no area; give its folder a place in the list of areas")
            return
        with open(os.path.join(self.root, source), encoding="utf-8", errors="replace") as file:
            code = without_comments(file.read())
        for number, text in enumerate(code.split("\n"), 1):
            match = INCLUDE.match(text)
            if not match:
                continue
            quoted = match.group(1) == '"'
            name = match.group(2).strip()
            shown = f'"{name}"' if quoted else f"<{name}>"
            self.check_platform_header(source, number, shown, name)
            header = self.resolve(source, quoted, name)
            if header is not None:
                self.check_area_header(source, area, number, shown, header)

    def run(self, scan):
        count = 0
        for top in scan:
            for folder, subfolders, files in os.walk(os.path.join(self.root, top)):
                subfolders.sort()
                for name in sorted(files):
                    if name.endswith(SOURCE_SUFFIXES):
                        path = os.path.relpath(os.path.join(folder, name), self.root)
                        self.check_file(path.replace(os.sep, "/"))
                        count += 1
        return count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the repository root")
    parser.add_argument("--area", action="append", default=[], help="an area, in layer order")
    parser.add_argument("--seam", action="append", default=[], help="a folder that stands in for the platform")
    parser.add_argument("--scan", action="append", help="a folder to check (default: sequencer, components)")
    arguments = parser.parse_args()
    try:
        areas = parse_areas(arguments.area)
        seams = parse_seams(arguments.seam)
    except ArgumentError as error:
        print(f"layering: {error}", file=sys.stderr)
        return 2
    scan = arguments.scan or ["sequencer", "components"]
    root = os.path.abspath(arguments.root)
    for top in scan:
        if not os.path.isdir(os.path.join(root, top)):
            print(f"layering: {os.path.join(root, top)} is no folder", file=sys.stderr)
            return 2
    checker = Checker(root, areas, seams)
    count = checker.run(scan)
    for error in checker.errors:
        print(error)
    if checker.errors:
        print(f"layering: {len(checker.errors)} error(s) against the list of areas or the platform seams")
        return 1
    print(f"layering: {count} files keep to the list of areas and the platform seams")
    return 0


if __name__ == "__main__":
    sys.exit(main())
