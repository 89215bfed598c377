# The program's built-in string table, "translation.xml": every key that the sources declare as a
# translated constant (TRANSLATED(name, "English text") and FTranslatedString records made from a
# narrow or wide literal), with its US English text "=" (the key itself), in the UTF-8 form of the
# string tables. It declares the one language "us". Made from the sources by every build, so it
# cannot fall behind the code.
#
# seq_translation_table(<output> <source>...): writes the table of the sources' keys to output,
# leaving an unchanged output untouched (no rebuild of what embeds it). Usable from a script:
#   cmake -DSEQ_TABLE_OUTPUT=<file> -DSEQ_TABLE_ROOT=<folder> -P SeqTranslationTable.cmake
# reads every .cpp below <folder>/sequencer.

function(seq_translation_table output)
  set(keys "")
  # Stand-ins while a key is a list element: a control character for an escaped backslash, and a
  # text with "<" (escaped in every key by then) for the list separator.
  string(ASCII 1 backslash)
  set(semicolon "<semicolon>")
  # The list separator while a source is scanned: a control character no source holds.
  string(ASCII 2 separator)
  # A C string literal: its characters, escaped ones included.
  set(literal "\"(([^\"\\\\]|\\\\.)*)\"")
  # White space, line breaks included: clang-format wraps a declaration wherever it is long.
  set(space "[ \t\r\n]*")
  # Literals written one after the other, which the compiler joins into one.
  set(literals "u?${literal}(${space}u?${literal})*")
  foreach(source IN LISTS ARGN)
    file(READ "${source}" text)
    string(FIND "${text}" "TRANSLATED(" translated)
    string(FIND "${text}" "FTranslatedString" record)
    if(translated EQUAL -1 AND record EQUAL -1)
      continue()
    endif()
    # A key may hold the list separator: the matches must stay whole.
    string(REPLACE ";" "${separator}" text "${text}")
    # The literals of each declaration, with the white space around them.
    string(REGEX MATCHALL "TRANSLATED\\(${space}[A-Za-z0-9_:]+${space},${space}${literals}${space}\\)" found
                 "${text}")
    string(REGEX MATCHALL
                 "FTranslatedString[ \t\r\n]+[A-Za-z0-9_:]+${space}=${space}{${space}(WideLiteralCache::instance\\(\\)->wideString\\(${space})?${literals}"
                 records "${text}")
    list(APPEND found ${records})
    foreach(match IN LISTS found)
      string(REGEX MATCHALL "${literal}" parts "${match}")
      if(NOT parts)
        continue()
      endif()
      set(key "")
      foreach(part IN LISTS parts)
        string(REGEX REPLACE "^\"(.*)\"$" "\\1" part "${part}")
        string(APPEND key "${part}")
      endforeach()
      # The C escapes, as the compiler reads them: the table writes a line feed and a tab as
      # backslash-n and backslash-t, which its reader turns back.
      string(REPLACE "\\\\" "${backslash}" key "${key}")
      string(REPLACE "\\\"" "\"" key "${key}")
      string(REPLACE "${backslash}" "\\" key "${key}")
      string(REPLACE "&" "&amp;" key "${key}")
      string(REPLACE "<" "&lt;" key "${key}")
      string(REPLACE ">" "&gt;" key "${key}")
      string(REPLACE "\"" "&quot;" key "${key}")
      string(REPLACE ";" "${semicolon}" key "${key}")
      string(REPLACE "${separator}" "${semicolon}" key "${key}")
      list(APPEND keys "${key}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES keys)
  list(SORT keys)
  set(table "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Translation>\n<LanguageTable>\n")
  string(APPEND table "  <language key=\"us\">American English</language>\n</LanguageTable>\n<StringTable>\n")
  foreach(key IN LISTS keys)
    string(REPLACE "${semicolon}" ";" key "${key}")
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
  file(GLOB_RECURSE sources "${SEQ_TABLE_ROOT}/sequencer/*.cpp")
  list(SORT sources)
  seq_translation_table("${SEQ_TABLE_OUTPUT}" ${sources})
endif()
