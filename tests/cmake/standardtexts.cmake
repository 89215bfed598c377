# cmake -DSOURCE_DIR=<project> -P standardtexts.cmake
# The button and action texts that dialogs share (OK, Cancel, Yes, No, ...) are declared once, in
# sequencer/base/strings/fstandardtexts.cpp, and every other source names them by FStandardTexts.
# Fails naming each other source under sequencer/ whose code (comments aside) makes its own
# translated record of one (TRANSLATED, a wide-literal cache record or a {u"...", nullptr}
# record) or looks one up by its English text with translate().
include("${CMAKE_CURRENT_LIST_DIR}/sourcescan.cmake")
set(owner "${SOURCE_DIR}/sequencer/base/strings/fstandardtexts.cpp")
file(READ "${owner}" definitions)
string(REGEX MATCHALL "TRANSLATED\\(FStandardTexts::k[A-Za-z]+, \"[^\"]+\"\\)" declared "${definitions}")
if(NOT declared)
  message(FATAL_ERROR "no standard texts found in ${owner}")
endif()
set(texts "")
foreach(declaration IN LISTS declared)
  string(REGEX REPLACE "^.*, \"([^\"]+)\"\\)$" "\\1" text "${declaration}")
  list(APPEND texts "${text}")
endforeach()

# Sources that still keep their own records, left until their owners switch them.
set(pending)

set(gap "[ \t\r\n]*")
seq_checked_sources("${owner}" sources)
set(failures "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
  if(shown IN_LIST pending)
    continue()
  endif()
  seq_code_of("${source}" code)
  foreach(text IN LISTS texts)
    set(literal "u?\"${text}\"")
    set(forms
        "translate\\(${gap}${literal}${gap}\\)"
        "wideString\\(${gap}${literal}${gap}\\)"
        "TRANSLATED\\(${gap}[A-Za-z0-9_:]+${gap},${gap}${literal}${gap}\\)"
        "{${gap}${literal}${gap},${gap}nullptr${gap}}")
    foreach(form IN LISTS forms)
      if(code MATCHES "${form}")
        string(APPEND failures "\n  ${shown} spells out \"${text}\"")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "standard texts written outside FStandardTexts:${failures}")
endif()
