# Real-file conformance: every corpus file of a format the reader handles is dumped
# with xlr-dump and compared with the dump other readers made of it.
find_package(Python3 COMPONENTS Interpreter)
set(QV_CORPUS_MANIFEST ${QV_SHARED_DIR}/corpus/MANIFEST.tsv)
# Formats (as the manifest names them) that the reader opens.
set(QV_CORPUS_FORMATS "^xlsx transitional" "^xlsx Strict" "^xlsm " "^xltx " "^xltm " "^BIFF8 "
    "^BIFF[234] raw " "^BIFF5 \\(Excel 5" "^BIFF7 \\(Excel 95")
# Variants left out although a pattern above selects them.
set(QV_CORPUS_SKIP "FILEPASS")
if(TARGET xlr-dump AND Python3_FOUND AND EXISTS ${QV_CORPUS_MANIFEST})
  # Variants such as "BIFF8 (BOF vers 0x0600; build/year ...)" hold semicolons, which
  # CMake lists would split on: they become commas before the lines are split (and
  # square brackets, which keep a list from splitting, become parentheses).
  file(READ ${QV_CORPUS_MANIFEST} manifest_text)
  string(REPLACE ";" "," manifest_text "${manifest_text}")
  string(REPLACE "[" "(" manifest_text "${manifest_text}")
  string(REPLACE "]" ")" manifest_text "${manifest_text}")
  string(REPLACE "\n" ";" manifest_lines "${manifest_text}")
  foreach(line IN LISTS manifest_lines)
    string(REPLACE "\t" ";" cols "${line}")
    list(LENGTH cols ncols)
    if(ncols LESS 9)
      continue()
    endif()
    list(GET cols 0 local_name)
    list(GET cols 4 variant)
    list(GET cols 8 oracle)
    if(NOT oracle STREQUAL "ok")
      continue()
    endif()
    set(selected OFF)
    foreach(pattern IN LISTS QV_CORPUS_FORMATS)
      if(variant MATCHES "${pattern}")
        set(selected ON)
      endif()
    endforeach()
    foreach(pattern IN LISTS QV_CORPUS_SKIP)
      if(variant MATCHES "${pattern}")
        set(selected OFF)
      endif()
    endforeach()
    if(selected)
      add_test(NAME corpus/${local_name}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/check_corpus_file.py
          $<TARGET_FILE:xlr-dump> ${QV_SHARED_DIR} ${local_name}
          ${CMAKE_CURRENT_SOURCE_DIR}/corpus/known-oracle-faults.tsv ${CMAKE_BINARY_DIR}/corpus-dumps)
      set_tests_properties(corpus/${local_name} PROPERTIES TIMEOUT 300 LABELS corpus)
    endif()
  endforeach()
endif()

# Replays the fuzz seeds (the corpus) and every input that once crashed the reader.
if(EXISTS ${CMAKE_SOURCE_DIR}/src/xlr/XlsFile.h)
  add_executable(fuzz-replay ${CMAKE_SOURCE_DIR}/fuzz/fuzz_open.cpp ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(fuzz-replay PRIVATE xlr)
  add_test(NAME fuzz-replay COMMAND fuzz-replay ${CMAKE_SOURCE_DIR}/fuzz/regressions ${QV_SHARED_DIR}/corpus/files)
  set_tests_properties(fuzz-replay PROPERTIES TIMEOUT 900)
endif()

# The bundled sample catalogue in the Excel 97-2003 format, for the catalogue tests.
if(TARGET test_app_core AND EXISTS /usr/bin/python3)
  set(QV_SAMPLE_XLS_DIR ${CMAKE_BINARY_DIR}/test-data/samples-xls)
  set(QV_SAMPLE_XLS)
  foreach(name Example Config)
    add_custom_command(OUTPUT ${QV_SAMPLE_XLS_DIR}/${name}.xls
      COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/xlsx_to_xls.py
        ${CMAKE_SOURCE_DIR}/samples/${name}.xlsx ${QV_SAMPLE_XLS_DIR}/${name}.xls
      DEPENDS ${CMAKE_SOURCE_DIR}/tools/xlsx_to_xls.py ${CMAKE_SOURCE_DIR}/samples/${name}.xlsx
      VERBATIM)
    list(APPEND QV_SAMPLE_XLS ${QV_SAMPLE_XLS_DIR}/${name}.xls)
  endforeach()
  add_custom_target(sample-xls DEPENDS ${QV_SAMPLE_XLS})
  add_dependencies(test_app_core sample-xls)
  target_compile_definitions(test_app_core PRIVATE QV_SAMPLE_XLS_DIR="${QV_SAMPLE_XLS_DIR}")
endif()
