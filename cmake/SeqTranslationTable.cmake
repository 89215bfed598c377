# The program's built-in string table, "translation.xml": every key that the sources declare as a
# translated constant (TRANSLATED(name, "English text") and FTranslatedString records made from a
# narrow or wide literal, or from a named text constant of a header or source) or hand to the
# translator as a wide literal or a named text constant (translate(u"English text"),
# translate(kTitle), or a file's own helper over it such as translatedText(kTitle)), and the folder names of the English preference paths
# (GPreferencePath(u"Editing/Tools"), by literal or named constant, each name between the "/" a
# key), with its US English text "=" (the key itself), in the UTF-8 form of the string tables. It
# declares the one language "us". Made from the sources by every build, so it cannot fall behind
# the code.
#
# seq_translation_table(<output> <source>...): writes the table of the sources' keys to output,
# leaving an unchanged output untouched (no rebuild of what embeds it). The sources are the .cpp
# files that declare constants and the headers that define the named texts. Usable from a script:
#   cmake -DSEQ_TABLE_OUTPUT=<file> -DSEQ_TABLE_ROOT=<folder> -P SeqTranslationTable.cmake
# reads every .cpp and .h below <folder>/sequencer.

# The key of a declaration's literals (with the quotes, one after the other), as the table
# writes it: joined as the compiler joins them, C escapes read, XML markup escaped.
function(seq_translation_key literals out)
  set(literal "\"(([^\"\\\\]|\\\\.)*)\"")
  string(REGEX MATCHALL "${literal}" parts "${literals}")
  set(key "")
  foreach(part IN LISTS parts)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" part "${part}")
    string(APPEND key "${part}")
  endforeach()
  # The C escapes, as the compiler reads them: the table writes a line feed and a tab as
  # backslash-n and backslash-t, which its reader turns back.
  string(ASCII 1 backslash)
  string(REPLACE "\\\\" "${backslash}" key "${key}")
  string(REPLACE "\\\"" "\"" key "${key}")
  string(REPLACE "${backslash}" "\\" key "${key}")
  string(REPLACE "&" "&amp;" key "${key}")
  string(REPLACE "<" "&lt;" key "${key}")
  string(REPLACE ">" "&gt;" key "${key}")
  string(REPLACE "\"" "&quot;" key "${key}")
  # While the key is a list element its semicolons (of the source, or of the entities) are a
  # control character no source holds.
  string(ASCII 2 separator)
  string(REPLACE ";" "${separator}" key "${key}")
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

# Appends to the list <keys_var> the key of each declaration in <matches> that has one.
function(seq_translation_append_keys matches keys_var)
  set(all ${${keys_var}})
  foreach(match IN LISTS matches)
    seq_translation_key("${match}" key)
    if(NOT key STREQUAL "")
      list(APPEND all "${key}")
    endif()
  endforeach()
  set(${keys_var} "${all}" PARENT_SCOPE)
endfunction()

# Appends to the list <references_var> "<file>|<name>" for each match in <matches> that ends in
# a named text constant followed by <ending> (a pattern); `qualified` and `space` are the
# caller's patterns.
function(seq_translation_append_references matches ending file references_var)
  set(all ${${references_var}})
  foreach(match IN LISTS matches)
    if(match MATCHES "(${qualified})${space}${ending}$")
      list(APPEND all "${file}|${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${references_var} "${all}" PARENT_SCOPE)
endfunction()

function(seq_translation_table output)
  set(keys "")
  # The list separator while a source is scanned and while a key is a list element: a control
  # character no source holds.
  string(ASCII 2 separator)
  # A C string literal: its characters, escaped ones included.
  set(literal "\"(([^\"\\\\]|\\\\.)*)\"")
  # White space, line breaks included: clang-format wraps a declaration wherever it is long.
  set(space "[ \t\r\n]*")
  # Literals written one after the other, which the compiler joins into one.
  set(literals "u?${literal}(${space}u?${literal})*")
  set(identifier "[A-Za-z_][A-Za-z0-9_]*")
  set(qualified "${identifier}(::${identifier})*")
  set(wide "(WideLiteralCache::instance\\(\\)->wideString\\(${space})?")
  set(record "FTranslatedString[ \t\r\n]+[A-Za-z0-9_:]+${space}=${space}{${space}${wide}")
  set(translated "TRANSLATED\\(${space}[A-Za-z0-9_:]+${space},${space}")
  set(lookup "translate[A-Za-z]*\\(${space}")
  # Declarations that name a text constant instead of a literal ("Owner::kName"), each as
  # "<file>|<name>" with the declaring file's name (lower case, no extension); the preference
  # paths among them, whose keys are the folder names.
  set(references "")
  set(path_references "")
  # Text constants of every source: count, then name, owner (the class a definition outside its
  # class names), file (its name, lower case) and key of each.
  set(constants 0)
  foreach(source IN LISTS ARGN)
    file(READ "${source}" text)
    get_filename_component(file "${source}" NAME_WE)
    string(TOLOWER "${file}" file)
    # A key may hold the list separator: the matches must stay whole.
    string(REPLACE ";" "${separator}" text "${text}")
    string(FIND "${text}" "TRANSLATED(" declares)
    if(declares EQUAL -1)
      string(FIND "${text}" "FTranslatedString" declares)
    endif()
    if(NOT declares EQUAL -1)
      string(REGEX MATCHALL "${translated}${literals}${space}\\)" found "${text}")
      string(REGEX MATCHALL "${record}${literals}" records "${text}")
      list(APPEND found ${records})
      seq_translation_append_keys("${found}" keys)
      string(REGEX MATCHALL "${translated}${qualified}${space}\\)" named "${text}")
      string(REGEX MATCHALL "${record}${qualified}${space}[,)]" records "${text}")
      list(APPEND named ${records})
      seq_translation_append_references("${named}" "[,)]" "${file}" references)
    endif()
    # Keys looked up where they are used: a wide literal or a named text handed to translate, or
    # to a file's own helper over it (translated, translatedText, ...).
    string(FIND "${text}" "translate" translates)
    if(NOT translates EQUAL -1)
      string(REGEX MATCHALL "${lookup}u${literal}(${space}u?${literal})*${space}\\)" calls "${text}")
      seq_translation_append_keys("${calls}" keys)
      string(REGEX MATCHALL "${lookup}${qualified}${space}\\)" named "${text}")
      seq_translation_append_references("${named}" "\\)" "${file}" references)
    endif()
    # Commands: the key-command editor lists each command's category and title, translated from
    # the English names. Every text of a command table (GCommandRow <name>[] = {...}: categories,
    # names, titles and groups, by literal or named constant) and the category and name handed to
    # registerCommand.
    string(FIND "${text}" "Command" commands)
    if(NOT commands EQUAL -1)
      string(REGEX MATCHALL "GCommandRow${space}${identifier}${space}\\[\\]${space}=${space}{[^${separator}]*"
                   tables "${text}")
      string(REGEX MATCHALL "registerCommand\\(${space}(${literal}|${qualified})${space},${space}(${literal}|${qualified})"
                   calls "${text}")
      foreach(table IN LISTS tables calls)
        string(REGEX REPLACE "^(GCommandRow${space}${identifier}|registerCommand)" "" table "${table}")
        string(REGEX MATCHALL "${literal}" found "${table}")
        seq_translation_append_keys("${found}" keys)
        string(REGEX REPLACE "${literal}" "\"\"" bare "${table}")
        string(REGEX MATCHALL "${qualified}" named "${bare}")
        foreach(name IN LISTS named)
          if(name MATCHES "^k")
            list(APPEND references "${file}|${name}")
          elseif(name MATCHES "::k[A-Za-z0-9_]*$")
            list(APPEND references "${file}|${name}")
          endif()
        endforeach()
      endforeach()
    endif()
    # English preference paths: GPreferencePath(<path>) or GPreferencePath <name>(<path>).
    string(FIND "${text}" "GPreferencePath" paths)
    if(NOT paths EQUAL -1)
      set(path_start "GPreferencePath(${space}${identifier})?${space}\\(${space}")
      string(REGEX MATCHALL "${path_start}u${literal}(${space}u?${literal})*${space}\\)" found "${text}")
      foreach(match IN LISTS found)
        seq_translation_key("${match}" key)
        string(REPLACE "/" ";" names "${key}")
        list(APPEND keys ${names})
      endforeach()
      string(REGEX MATCHALL "${path_start}${qualified}${space}\\)" named "${text}")
      seq_translation_append_references("${named}" "\\)" "${file}" path_references)
    endif()
    # Named texts: "const char16* kName = u"..."", "const char16 kName[] = u"..."", or outside
    # the class "const char16* Owner::kName = u"..."".
    string(REGEX MATCHALL
                 "char(8|16)${space}\\*?${space}(const${space})?${qualified}${space}(\\[\\])?${space}=${space}${literals}"
                 definitions "${text}")
    foreach(definition IN LISTS definitions)
      if(NOT definition MATCHES "(${qualified})${space}(\\[\\])?${space}=")
        continue()
      endif()
      set(name "${CMAKE_MATCH_1}")
      set(owner "")
      if(name MATCHES "^(.*)::(${identifier})$")
        set(owner "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
      endif()
      seq_translation_key("${definition}" key)
      set(constant_${constants}_owner "${owner}")
      set(constant_${constants}_file "${file}")
      set(constant_${constants}_key "${key}")
      list(APPEND constants_named_${name} ${constants})
      math(EXPR constants "${constants} + 1")
    endforeach()
  endforeach()
  # A named text is the one constant of its name, else the one defined for its owner (outside
  # the class, or in the owner's header), else, for a name without owner, the one of the naming
  # file or its header; a name that stays ambiguous gives no key. A path gives its folder names.
  foreach(reference IN LISTS references path_references)
    if(NOT reference MATCHES "^([^|]*)\\|(.*)$")
      continue()
    endif()
    set(from "${CMAKE_MATCH_1}")
    set(owner "")
    set(name "${CMAKE_MATCH_2}")
    if(name MATCHES "^(.*)::(${identifier})$")
      set(owner "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
    endif()
    string(TOLOWER "${owner}" ownerFile)
    set(candidates ${constants_named_${name}})
    list(LENGTH candidates count)
    set(chosen "")
    set(inOwnerFile "")
    set(inNamingFile "")
    foreach(index IN LISTS candidates)
      if(count EQUAL 1)
        set(chosen "${constant_${index}_key}")
      elseif(owner AND constant_${index}_owner STREQUAL owner)
        set(chosen "${constant_${index}_key}")
      elseif(owner AND constant_${index}_owner STREQUAL "" AND constant_${index}_file STREQUAL ownerFile)
        set(inOwnerFile "${constant_${index}_key}")
      elseif(NOT owner AND constant_${index}_file STREQUAL from)
        set(inNamingFile "${constant_${index}_key}")
      endif()
    endforeach()
    if(chosen STREQUAL "")
      set(chosen "${inOwnerFile}")
    endif()
    if(chosen STREQUAL "")
      set(chosen "${inNamingFile}")
    endif()
    if(chosen STREQUAL "")
      continue()
    endif()
    list(FIND path_references "${reference}" isPath)
    if(isPath EQUAL -1)
      list(APPEND keys "${chosen}")
    else()
      string(REPLACE "/" ";" names "${chosen}")
      list(APPEND keys ${names})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES keys)
  list(SORT keys)
  set(table "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Translation>\n<LanguageTable>\n")
  string(APPEND table "  <language key=\"us\">American English</language>\n</LanguageTable>\n<StringTable>\n")
  foreach(key IN LISTS keys)
    string(REPLACE "${separator}" ";" key "${key}")
    string(APPEND table "  <String Key=\"${key}\"><us>=</us></String>\n")
  endforeach()
  string(APPEND table "</StringTable>\n</Translation>\n")
  set(current "")
  if(EXISTS "${output}")
    file(READ "${output}" current)
  endif()
  if(NOT current STREQUAL table)
    file(WRITE "${output}" "${table}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND SEQ_TABLE_OUTPUT AND SEQ_TABLE_ROOT)
  file(GLOB_RECURSE sources "${SEQ_TABLE_ROOT}/sequencer/*.cpp" "${SEQ_TABLE_ROOT}/sequencer/*.h")
  list(SORT sources)
  seq_translation_table("${SEQ_TABLE_OUTPUT}" ${sources})
endif()
