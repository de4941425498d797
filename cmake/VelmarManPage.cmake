# Writes a manual page OUT from its template IN, with the version and the date filled in, and compresses it
# to OUT.gz when GZIP names gzip. With CLI (velmar-cli), the page's command list is taken from what
# `CLI help` prints, so that it lists exactly the commands the built program has.
# Run as: cmake [-DCLI=...] -DIN=... -DOUT=... -DVERSION=... -DDATE=... [-DGZIP=...] -P VelmarManPage.cmake
set(VELMAR_CLI_COMMANDS "")
if(CLI)
execute_process(COMMAND "${CLI}" help OUTPUT_VARIABLE usage RESULT_VARIABLE rc
                ENCODING UTF-8)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CLI} help failed (${rc})")
endif()

# roff: a backslash is \e, a hyphen in a command or option is \-.
function(velmar_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE "\n" ";" lines "${usage}")
set(commands "")
set(in_list FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^commands:")
    set(in_list TRUE)
    continue()
  endif()
  if(NOT in_list OR line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^  ([^ ].*)$")
    # An entry: the command and its arguments, then (after two spaces or more) what it does, or that on
    # the next line.
    string(REGEX MATCH "^  ([^ ]+( [^ ]+)*)( +(.*))?$" _ "${line}")
    velmar_roff("${CMAKE_MATCH_1}" synopsis)
    set(commands "${commands}.TP\n.B ${synopsis}\n")
    if(CMAKE_MATCH_4)
      set(what "${CMAKE_MATCH_4}")
      # The help's own entry speaks of "this text": on the page it is the list of commands.
      if(what STREQUAL "this text")
        set(what "the list of commands")
      endif()
      velmar_roff("${what}" what)
      set(commands "${commands}${what}\n")
    endif()
  else()
    string(STRIP "${line}" what)
    velmar_roff("${what}" what)
    set(commands "${commands}${what}\n")
  endif()
endforeach()
if(commands STREQUAL "")
  message(FATAL_ERROR "no commands found in the output of ${CLI} help")
endif()

string(STRIP "${commands}" commands)
set(VELMAR_CLI_COMMANDS "${commands}")
endif()

set(PROJECT_VERSION "${VERSION}")
set(VELMAR_RELEASE_DATE "${DATE}")
configure_file("${IN}" "${OUT}.tmp" @ONLY)
file(RENAME "${OUT}.tmp" "${OUT}")
if(GZIP)
  # -n: no name or time stamp inside, so that the same page gives the same bytes.
  execute_process(COMMAND "${GZIP}" -9nf "${OUT}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${GZIP} failed on ${OUT}")
  endif()
endif()
