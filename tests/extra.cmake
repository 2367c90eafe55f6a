# Real-file conformance: every corpus file of a format the reader handles is dumped
# with xlr-dump and compared with the dump other readers made of it.
find_package(Python3 COMPONENTS Interpreter)
set(QV_CORPUS_MANIFEST ${QV_SHARED_DIR}/corpus/MANIFEST.tsv)
# Formats (as the manifest names them) that the reader opens.
set(QV_CORPUS_FORMATS "^xlsx transitional" "^xlsx Strict" "^xlsm " "^xltx " "^xltm " "^BIFF[234] raw ")
if(TARGET xlr-dump AND Python3_FOUND AND EXISTS ${QV_CORPUS_MANIFEST})
  file(STRINGS ${QV_CORPUS_MANIFEST} manifest_lines)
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
