# korvex_glob_library(<target> <dir> LIBS ...): a layer library of every .cpp/.h in <dir> (recursive),
# so adding a source file needs no edit here.
function(korvex_glob_library target dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(${target} STATIC ${srcs})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# korvex_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [ENV ...] [TIMEOUT s])
# One QtTest executable registered with CTest; runs on the offscreen platform unless ENV says otherwise.
function(korvex_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  # Test code gains nothing from full optimisation, and compiling it lighter keeps the suite quick to
  # build on two cores; the libraries under test keep the build type's flags.
  target_compile_options(${name} PRIVATE -O1 -g1)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen" "KORVEX_SANDBOX_BIN=$<TARGET_FILE:korvex-sandbox>"
          "KORVEX_BIN=$<TARGET_FILE:korvex>" "KORVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
          # Imports read workbooks through the reader process, which sits next to korvex, not the test.
          "KORVEX_WORKBOOK_READER=$<TARGET_FILE:korvex-workbook-reader>"
          # Each test keeps its sessions under its own keychain service: tests that sign in run side
          # by side and must not restore or remove each other's session.
          "KORVEX_KEYCHAIN_SERVICE=com.korvex.desktop.test.${name}" ${ARG_ENV})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "${ARG_LABELS}")
  # End-to-end runs share one X display and type into the focused window, so they take turns.
  if("e2e" IN_LIST ARG_LABELS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK korvex-x-display)
  endif()
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# Adds every immediate subdirectory of the current directory that has a CMakeLists.txt.
function(korvex_add_child_dirs)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
