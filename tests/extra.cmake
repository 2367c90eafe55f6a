# Real-file conformance: every corpus file of a format the reader handles is dumped
# with xlr-dump and compared with the dump other readers made of it.
set(QV_CORPUS_MANIFEST ${QV_SHARED_DIR}/corpus/MANIFEST.tsv)
# Formats (as the manifest names them) that the reader opens.
set(QV_CORPUS_FORMATS "^xlsx transitional" "^xlsx Strict" "^xlsm " "^xltx " "^xltm " "^encrypted OOXML package"
    "^BIFF8 " "^BIFF[234] raw " "^BIFF5 \\(Excel 5" "^BIFF7 \\(Excel 95")
# Files the reader decrypts although no other reader made a dump of them (XOR obfuscation).
set(QV_CORPUS_OPENS "xlsx-enc/edr_agile_AES192_SHA512_CBC_pwd_password.xlsx"
    "xls-enc/msoffcrypto_xor_password_123456789012345.xls" "xls-enc/poi_xor-encryption-abc.xls"
    "xls-enc/sheetjs_password_2002_40_xor.xls")
# Encryptions the reader does not decrypt, and the message they give: some ciphers and
# hashes of packages, and any encryption of an Excel 5/95 workbook.
set(QV_CORPUS_REFUSED "xlsx-enc/edr_agile_AES128_MD5_CBC_pwd_password.xlsx"
    "xlsx-enc/edr_agile_DESede_SHA384_CBC_pwd_password.xlsx"
    "xls-enc/sheetjs_biff5_password_2002_40_xor.xls" "xls-enc/edr_Test_git_issue_242_xor_pwd_password.xls"
    "xls-enc/poi_60284.xls")
set(QV_CORPUS_REFUSED_TEXT "This encryption method is not currently supported by Xlr.")
# Files whose decrypted package the package reader cannot read yet, with the reason.
set(QV_CORPUS_DISABLED)
# The files the manifest selects above, each checked by a test of its own: without the
# corpus they are counted from this, among the tests not built. corpus-file-count keeps it
# true to the manifest.
set(QV_CORPUS_FILE_CHECKS 135)
set(QV_CORPUS_FILES_SELECTED 0)
if(TARGET xlr-dump AND QV_HAVE_PYTHON AND QV_CORPUS_FOUND)
  # Semicolons and square brackets in the notes would split or join CMake list elements:
  # they are replaced before the lines and columns are split.
  file(READ ${QV_CORPUS_MANIFEST} manifest)
  string(REPLACE ";" "," manifest "${manifest}")
  string(REPLACE "[" "(" manifest "${manifest}")
  string(REPLACE "]" ")" manifest "${manifest}")
  string(REPLACE "\n" ";" manifest_lines "${manifest}")
  foreach(line IN LISTS manifest_lines)
    string(REPLACE "\t" ";" cols "${line}")
    list(LENGTH cols ncols)
    if(ncols LESS 9)
      continue()
    endif()
    list(GET cols 0 local_name)
    list(GET cols 4 variant)
    list(GET cols 8 oracle)
    set(mode "")
    if(local_name IN_LIST QV_CORPUS_OPENS)
      set(mode --opens)
    elseif(local_name IN_LIST QV_CORPUS_REFUSED)
      set(mode --fails "${QV_CORPUS_REFUSED_TEXT}")
    elseif(NOT oracle STREQUAL "ok")
      continue()
    endif()
    set(selected OFF)
    foreach(pattern IN LISTS QV_CORPUS_FORMATS)
      if(variant MATCHES "${pattern}")
        set(selected ON)
      endif()
    endforeach()
    if(selected OR mode)
      add_test(NAME corpus/${local_name}
        COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/check_corpus_file.py
          $<TARGET_FILE:xlr-dump> ${QV_SHARED_DIR} ${local_name}
          ${CMAKE_CURRENT_SOURCE_DIR}/corpus/known-oracle-faults.tsv ${CMAKE_BINARY_DIR}/corpus-dumps ${mode})
      set_tests_properties(corpus/${local_name} PROPERTIES TIMEOUT 300 LABELS corpus)
      math(EXPR QV_CORPUS_FILES_SELECTED "${QV_CORPUS_FILES_SELECTED} + 1")
      if(local_name IN_LIST QV_CORPUS_DISABLED)
        set_tests_properties(corpus/${local_name} PROPERTIES DISABLED TRUE)
      endif()
    endif()
  endforeach()
  add_test(NAME corpus-file-count COMMAND ${CMAKE_COMMAND} -E echo
    "the corpus manifest selects ${QV_CORPUS_FILES_SELECTED} files to check; QV_CORPUS_FILE_CHECKS in tests/extra.cmake says ${QV_CORPUS_FILE_CHECKS}")
  set_tests_properties(corpus-file-count PROPERTIES
    PASS_REGULAR_EXPRESSION "selects ${QV_CORPUS_FILE_CHECKS} files" LABELS corpus)
elseif(NOT QV_CORPUS_FOUND)
  set_property(GLOBAL APPEND PROPERTY QV_CORPUS_NOT_RUN corpus-file-count)
endif()

# Replays every input that once crashed the reader, and the fuzz seeds (the corpus files).
if(EXISTS ${CMAKE_SOURCE_DIR}/src/xlr/XlsFile.h)
  add_executable(fuzz-replay ${CMAKE_SOURCE_DIR}/fuzz/fuzz_open.cpp ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(fuzz-replay PRIVATE xlr)
  add_test(NAME fuzz-replay COMMAND fuzz-replay ${CMAKE_SOURCE_DIR}/fuzz/regressions)
  set_tests_properties(fuzz-replay PROPERTIES TIMEOUT 900)
  if(QV_CORPUS_FOUND)
    add_test(NAME fuzz-replay-corpus COMMAND fuzz-replay ${QV_SHARED_DIR}/corpus/files)
    set_tests_properties(fuzz-replay-corpus PROPERTIES TIMEOUT 900 LABELS corpus)
  else()
    set_property(GLOBAL APPEND PROPERTY QV_CORPUS_NOT_RUN fuzz-replay-corpus)
  endif()
endif()

# Packages encrypted by another program (npm officecrypto-tool, installed into the build
# folder by the script) read back to the same cells as the plain packages.
find_program(QV_NODE node)
find_program(QV_NPM npm)
# The bundled samples, and a large package of the corpus; the two share the npm install.
if(TARGET xlr-dump AND QV_HAVE_PYTHON AND QV_NODE AND QV_NPM)
  add_test(NAME crypt-roundtrip
    COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/roundtrip/check_encrypted_roundtrip.py
      $<TARGET_FILE:xlr-dump> ${CMAKE_BINARY_DIR}/crypt-roundtrip
      ${CMAKE_SOURCE_DIR}/samples/Example.xlsx ${CMAKE_SOURCE_DIR}/samples/Config.xlsx)
  set_tests_properties(crypt-roundtrip PROPERTIES TIMEOUT 900 RESOURCE_LOCK crypt-roundtrip-npm)
  if(QV_CORPUS_FOUND)
    add_test(NAME crypt-roundtrip-corpus
      COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/roundtrip/check_encrypted_roundtrip.py
        $<TARGET_FILE:xlr-dump> ${CMAKE_BINARY_DIR}/crypt-roundtrip
        ${QV_SHARED_DIR}/corpus/files/large/lotest_033_numbers.xlsx)
    set_tests_properties(crypt-roundtrip-corpus PROPERTIES TIMEOUT 900 RESOURCE_LOCK crypt-roundtrip-npm LABELS corpus)
  else()
    set_property(GLOBAL APPEND PROPERTY QV_CORPUS_NOT_RUN crypt-roundtrip-corpus)
  endif()
endif()

# An npm that cannot install the package is reported with npm's own message.
if(QV_HAVE_PYTHON)
  add_test(NAME crypt-roundtrip-npm-failure
    COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/roundtrip/check_roundtrip_npm_failure.py
      ${CMAKE_BINARY_DIR}/crypt-roundtrip-npm-failure)
  set_tests_properties(crypt-roundtrip-npm-failure PROPERTIES TIMEOUT 120)
endif()

# The bundled sample catalogue in the Excel 97-2003 format, for the catalogue tests.
if(TARGET test_app_core AND QV_HAVE_PYTHON)
  set(QV_SAMPLE_XLS_DIR ${CMAKE_BINARY_DIR}/test-data/samples-xls)
  set(QV_SAMPLE_XLS)
  foreach(name Example Config)
    add_custom_command(OUTPUT ${QV_SAMPLE_XLS_DIR}/${name}.xls
      COMMAND ${QV_PYTHON} ${CMAKE_SOURCE_DIR}/tools/xlsx_to_xls.py
        ${CMAKE_SOURCE_DIR}/samples/${name}.xlsx ${QV_SAMPLE_XLS_DIR}/${name}.xls
      DEPENDS ${CMAKE_SOURCE_DIR}/tools/xlsx_to_xls.py ${CMAKE_SOURCE_DIR}/samples/${name}.xlsx
      VERBATIM)
    list(APPEND QV_SAMPLE_XLS ${QV_SAMPLE_XLS_DIR}/${name}.xls)
  endforeach()
  add_custom_target(sample-xls DEPENDS ${QV_SAMPLE_XLS})
  add_dependencies(test_app_core sample-xls)
  target_compile_definitions(test_app_core PRIVATE QV_SAMPLE_XLS_DIR="${QV_SAMPLE_XLS_DIR}")
endif()

# xlr-dump's texts and numbers, on a small workbook written with python3-xlwt.
if(TARGET xlr-dump AND QV_HAVE_PYTHON)
  add_test(NAME dump-text
    COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/dump/check_dump_text.py
      $<TARGET_FILE:xlr-dump> ${CMAKE_BINARY_DIR}/dump-text)
  set_tests_properties(dump-text PROPERTIES TIMEOUT 120)
  # A large sheet, written by xlr-dump's workers, against the same written on one thread.
  add_test(NAME dump-cores
    COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/dump/check_dump_cores.py
      $<TARGET_FILE:xlr-dump> ${CMAKE_BINARY_DIR}/dump-cores)
  set_tests_properties(dump-cores PROPERTIES TIMEOUT 300)
  # --help, --version, options without their value, a folder given as the file, "--".
  add_test(NAME dump-usage
    COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/dump/check_dump_usage.py
      $<TARGET_FILE:xlr-dump> ${CMAKE_BINARY_DIR}/dump-usage ${PROJECT_VERSION})
  set_tests_properties(dump-usage PROPERTIES TIMEOUT 120)
  # Output that cannot be written: a full disk, a pipe closed early, stdout closed.
  add_test(NAME dump-output
    COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/dump/check_dump_output.py
      $<TARGET_FILE:xlr-dump> ${CMAKE_BINARY_DIR}/dump-output)
  set_tests_properties(dump-output PROPERTIES TIMEOUT 300)
  # Every corpus file dumped byte for byte the same read on one thread and on four.
  if(QV_CORPUS_FOUND)
    add_test(NAME dump-threads
      COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/dump/check_dump_threads.py
        $<TARGET_FILE:xlr-dump> ${QV_SHARED_DIR}/corpus/files)
    set_tests_properties(dump-threads PROPERTIES TIMEOUT 600 LABELS corpus)
  else()
    set_property(GLOBAL APPEND PROPERTY QV_CORPUS_NOT_RUN dump-threads)
  endif()
endif()

# The widget tests as the ThreadSanitizer stage of ./test.sh runs them, whose output is seen:
# without the offscreen platform's note on every window whose size limits are set.
if(TARGET test_app_ui)
  add_test(NAME app-ui-output COMMAND test_app_ui --gtest_brief=1 --gtest_filter=CatalogueUiTest.*)
  set_tests_properties(app-ui-output PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    FAIL_REGULAR_EXPRESSION "does not support propagateSizeHints" TIMEOUT 120)
endif()

# run.sh, test.sh and .ci/run, each run from a copy of the source folder with stand-ins for
# apt-get, dpkg-query and CMake: another apt's lock, a display that does not answer, CI
# without the corpus, test.sh's build folders and what it says without the corpus, a user
# without sudo.
if(QV_HAVE_PYTHON)
  foreach(case apt-lock display ci-corpus test-sh no-sudo)
    add_test(NAME scripts/${case}
      COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_scripts.py ${case} ${CMAKE_SOURCE_DIR}
        ${CMAKE_BINARY_DIR}/scripts)
    set_tests_properties(scripts/${case} PROPERTIES TIMEOUT 300)
  endforeach()
endif()

# CMake's configure step of this source folder, into folders of the build's: one Python for
# every test, what is not built without the corpus, and the fuzz build as documented.
if(QV_HAVE_PYTHON)
  foreach(case python corpus docs)
    add_test(NAME configure/${case}
      COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_configure.py ${case} ${CMAKE_SOURCE_DIR}
        ${CMAKE_BINARY_DIR}/configure-checks ${QV_SHARED_DIR})
    set_tests_properties(configure/${case} PROPERTIES TIMEOUT 300)
  endforeach()
endif()

# The install tree as a user meets it (tests/install/check_install.py): the program run by a
# user who cannot write to its folder, driven offscreen by a module loaded into it; the
# installed xlr-dump; a program outside the tree built on the installed reader. Sanitized
# builds leave it out: their library needs the sanitizer's runtime in every program linking it.
if(TARGET quorvantil AND TARGET xlr-dump AND QV_HAVE_PYTHON AND NOT QV_SANITIZE AND NOT QV_TSAN)
  add_library(qv-drive-program MODULE install/drive_program.cpp)
  target_link_libraries(qv-drive-program PRIVATE Qt6::Widgets)
  if(QV_CORPUS_FOUND)
    set(workbook ${QV_SHARED_DIR}/corpus/files/xlsx/calamine_issue_174.xlsx)
  else()
    set(workbook ${CMAKE_SOURCE_DIR}/samples/Example.xlsx)
  endif()
  add_test(NAME install
    COMMAND ${QV_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/install/check_install.py ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
      ${CMAKE_BINARY_DIR}/install-check $<TARGET_FILE:qv-drive-program> $<TARGET_FILE:xlr-dump> ${workbook}
      ${CMAKE_CXX_COMPILER})
  set_tests_properties(install PROPERTIES TIMEOUT 600)
endif()
