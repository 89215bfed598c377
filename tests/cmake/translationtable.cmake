# cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch folder> -P translationtable.cmake
# Writes sources that declare translated constants in every layout clang-format gives them, from
# literals or from named text constants, and checks that the built-in string table holds each
# key exactly, and nothing else.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<project> -DWORK_DIR=<folder> -P translationtable.cmake")
endif()
include("${SOURCE_DIR}/cmake/SeqTranslationTable.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")

# Each case: a declaration as it stands in a source, and the key as the table writes it. The rows
# are kept in variables of their own, since a key may hold the list separator.
set(declarations "")
set(count 0)
function(declare source key)
  set(declarations "${declarations}${source}\n" PARENT_SCOPE)
  set(row_${count} "  <String Key=\"${key}\"><us>=</us></String>" PARENT_SCOPE)
  math(EXPR next "${count} + 1")
  set(count ${next} PARENT_SCOPE)
endfunction()
declare("TRANSLATED(kOneLine, \"One line\");" "One line")
declare("TRANSLATED(kAfterComma,\n           \"Wrapped after the comma\");" "Wrapped after the comma")
declare("TRANSLATED(\n    kAfterParenthesis, \"Wrapped after the parenthesis\");" "Wrapped after the parenthesis")
declare("TRANSLATED(kJoined, \"Joined from \"\n                   \"two literals\");" "Joined from two literals")
declare("FTranslatedString kRecord = {WideLiteralCache::instance()->wideString(\"Record\"), nullptr};" "Record")
declare("FTranslatedString kWrappedRecord = {\n    WideLiteralCache::instance()->wideString(\"Wrapped after the brace\"), nullptr};"
        "Wrapped after the brace")
declare("FTranslatedString kJoinedRecord = {WideLiteralCache::instance()->wideString(\n    \"Record joined \"\n    \"from two\"),\n    nullptr};"
        "Record joined from two")
declare("FTranslatedString kWide = {u\"Wide literal\", nullptr};" "Wide literal")
declare("TRANSLATED(kSemicolon, \"First; second\");" "First; second")
declare("TRANSLATED(kMarkup, \"Say \\\"%s\\\" & <b>\");" "Say &quot;%s&quot; &amp; &lt;b&gt;")
# Keys handed to the translator where they are used.
declare("const char16* shown = FTranslator::instance()->translate(u\"Looked up in place\");" "Looked up in place")
declare("label->setName(translator->translate(\n    u\"Wrapped \"\n    u\"lookup\"));" "Wrapped lookup")
# A file's own helper over the translator, with a literal or a named text.
declare("menu->addItem(translated(u\"Through a helper\"), 0, nullptr);" "Through a helper")
declare("out.append(translatedCommandText(u\"Helper with a longer name\"));" "Helper with a longer name")
declare("alert(FTranslator::instance()->translate(kLookedUpByName));" "A text looked up by its name")
declare("alert(translatedText(Owner::kQuestion));" "Question of the owner")
# English preference paths: each folder name between the "/" is a key, by literal or named
# constant, built in place or kept in a variable.
declare("manager->addPreference(preference, GPreferencePath(u\"Editing/Tools\"));" "Editing")
declare("" "Tools")
declare("GPreferencePath scrubPage(Owner::kScrubPath);" "Transport")
declare("" "Scrub")
declare("manager->findPreference(GPreferencePath(kPagePath).add(title));" "Project &amp; Mixer")

# Declarations may name a text constant of a header or source instead of a literal. A name
# defined once is that text; a name several classes define is the owner's (defined outside its
# class, or in the owner's header); constants no declaration names are no keys.
declare("FTranslatedString kNamed = {Owner::kTitle, nullptr};" "Title of the owner")
declare("FTranslatedString kShared = {Owner::kShared, nullptr};" "Shared name in the owner's header")
declare("FTranslatedString kOutside = {Service::kShared, nullptr};" "Shared name defined outside its class")
declare("TRANSLATED(kTranslatedName, kAlone);" "A constant of no class")
declare("FTranslatedString kWrappedNamed = {\n    WideLiteralCache::instance()->wideString(Owner::kNarrow), nullptr};"
        "Narrow constant")
file(WRITE "${WORK_DIR}/sequencer/owner.h"
     "class Owner {\n    static constexpr const char16* kTitle = u\"Title of the owner\";\n"
     "    static constexpr const char16* kQuestion = u\"Question of the owner\";\n"
     "    static constexpr const char16* kScrubPath = u\"Transport/Scrub\";\n"
     "    static constexpr const char16* kShared =\n        u\"Shared name in the owner's header\";\n"
     "    static constexpr const char8* kNarrow = \"Narrow constant\";\n"
     "    static constexpr const char8* kCommandName = \"Named command\";\n"
     "    static constexpr const char8* kTag = \"NotATranslatedText\";\n};\n")
file(WRITE "${WORK_DIR}/sequencer/other.h"
     "class Other {\n    static constexpr const char16* kShared = u\"Shared name of another class\";\n};\n"
     "inline constexpr const char16 kAlone[] = u\"A constant of no class\";\n"
     "inline constexpr const char16* kLookedUpByName = u\"A text looked up by its name\";\n"
     "inline constexpr const char16* kPagePath = u\"Editing/Project & Mixer\";\n")
# Command tables and registered commands: categories, names and titles, by literal or named
# constant; the rows' other arguments give no key.
declare("const GCommandRow kRows[] = {\n    {\"Zoom\", \"Zoom In\", 'H', 0, 0, nullptr, nullptr},\n    key(kTransport, Owner::kCommandName, 'N', kCtrl, \"Command title\"),\n};"
        "Zoom")
declare("" "Zoom In")
declare("" "Named command")
declare("" "Command title")
declare("commands->registerCommand(\"Mixer\",\n                          \"Windows: Next Mixer\");" "Mixer")
declare("" "Windows: Next Mixer")
# A name several files define, used without owner: the naming file's own (its header's).
declare("" "Title of the dialog")
file(WRITE "${WORK_DIR}/sequencer/dialog.h"
     "class Dialog {\n    static constexpr const char16* kTitle = u\"Title of the dialog\";\n};\n")
file(WRITE "${WORK_DIR}/sequencer/dialog.cpp" "Dialog::Dialog() : Window(FTranslator::instance()->translate(kTitle)) {}\n")
file(WRITE "${WORK_DIR}/sequencer/service.cpp"
     "const char16* Service::kShared = u\"Shared name defined outside its class\";\n")

file(WRITE "${WORK_DIR}/sequencer/sample.cpp" "${declarations}")
set(table "${WORK_DIR}/translation.xml")
seq_translation_table("${table}" "${WORK_DIR}/sequencer/sample.cpp" "${WORK_DIR}/sequencer/owner.h"
                      "${WORK_DIR}/sequencer/other.h" "${WORK_DIR}/sequencer/service.cpp"
                      "${WORK_DIR}/sequencer/dialog.h" "${WORK_DIR}/sequencer/dialog.cpp")
file(READ "${table}" written)

set(failures "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(FIND "${written}" "${row_${i}}\n" at)
  if(at EQUAL -1)
    string(APPEND failures "\n  missing: ${row_${i}}")
  endif()
endforeach()
string(REGEX MATCHALL "<String Key=" rows "${written}")
list(LENGTH rows written_count)
if(NOT written_count EQUAL count)
  string(APPEND failures "\n  ${written_count} keys written for ${count} declarations:\n${written}")
endif()
if(failures)
  message(FATAL_ERROR "the built-in string table is wrong:${failures}")
endif()

# Writes the table of the sources given (paths below the project) to <name>.xml and checks that
# it holds each of TEXTS as a whole key and a key beginning with each of BEGINNINGS; fails naming
# <what> and the texts missing.
function(expect_table_texts name what)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;TEXTS;BEGINNINGS")
  list(TRANSFORM arg_SOURCES PREPEND "${SOURCE_DIR}/")
  set(written_table "${WORK_DIR}/${name}.xml")
  seq_translation_table("${written_table}" ${arg_SOURCES})
  file(READ "${written_table}" written)
  set(missing "")
  foreach(text IN LISTS arg_TEXTS)
    string(FIND "${written}" "<String Key=\"${text}\">" at)
    if(at EQUAL -1)
      string(APPEND missing "\n  missing: ${text}")
    endif()
  endforeach()
  foreach(text IN LISTS arg_BEGINNINGS)
    string(FIND "${written}" "<String Key=\"${text}" at)
    if(at EQUAL -1)
      string(APPEND missing "\n  missing: ${text}")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "the built-in string table lacks ${what}:${missing}")
  endif()
endfunction()

# The edit history's texts, declared in a file of their own, are in the table (a macro of that
# file's own once kept them out).
expect_table_texts(edithistory "edit history texts"
  SOURCES sequencer/win/resources/edithistorytexts.cpp
  TEXTS "Edit History" "Action" "Time" "State" "Details" "Executed" "Undone"
  BEGINNINGS "This will remove all inactive redo branches.")

# The preferences dialog's texts, its buttons' titles among them, are in the table.
expect_table_texts(preferenceeditor "preferences dialog texts"
  SOURCES sequencer/ui/preferences/window/gpreferenceeditor.cpp
  TEXTS "Preferences" "Store" "Preference Presets" "Select an entry..." "Store marked preferences only"
        "Defaults" "Rename")

# The buttons' and actions' standard texts, which dialogs in every layer share, are in the table.
expect_table_texts(standardtexts "standard texts"
  SOURCES sequencer/base/strings/fstandardtexts.cpp
  TEXTS "Apply" "Cancel" "Close" "Continue" "Delete" "Don't Save" "No" "OK" "Remove" "Replace" "Reset"
        "Save" "Select All" "Select None" "Yes")

# Texts the program builds from row tables, local helpers and preference paths: the transport
# switches, the live menu items, the audio editing page's titles, the page folders and the
# commands of the live and transport tables.
expect_table_texts(rows "texts built from tables and paths"
  SOURCES sequencer/model/time/transport/ttransportsettings.cpp
    sequencer/app/application/pmarrickliveapplicationmenus.cpp sequencer/model/audio/maudioeditmethods.cpp
    sequencer/model/audio/maudioeditmethods.h sequencer/audio/device/pluxdevicesettings.cpp
    sequencer/audio/device/pluxdevicesettings.h sequencer/ui/tools/window/geditcontroller.cpp
    sequencer/ui/tools/window/geditcontroller.h sequencer/model/project/mtrackeventpreferences.cpp
    sequencer/model/project/mtrackeventpreferences.h sequencer/app/application/plivecommandtable.cpp
    sequencer/app/application/plivecommandtable.h sequencer/model/time/transport/ttransportcommands.cpp
  TEXTS "Return to Start Position on Stop" "Deactivate Punch In on Stop" "Stop after Automatic Punch Out"
        "Stop playback while winding" "New Project..." "Settings..." "Audio Mixdown..." "Add Audio Tracks..."
        "Notepad" "Duplicate" "Split at Cursor" "Select Under Cursor" "Global Editing (All Tracks)"
        "Delete Unused Audio Files" "Remove Selected Tracks" "Restore Default Setup" "PLUX Performance"
        "Quit" "Playback Toggle triggers Local Preview" "On Processing Shared Clips" "Transport" "Scrub"
        "Editing" "Tools" "Project &amp; Mixer" "Easy Record" "Record Panel" "Use MTC" "Navigate" "Zoom In"
        "Retrospective Record" "Play until Next Marker")
