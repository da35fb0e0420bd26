# Shared target settings: warnings, and the test helper that names CTest cases
# <subsystem>.<unit>.

function(zuno_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZUNO_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Every library exports src/ as its include root, so an include names the
# folder (and thus the layer) it reaches into: "link/runner/Exchange.h".
function(zuno_add_library target)
  add_library(${target} STATIC ${ARGN})
  zuno_target_defaults(${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# A library made of every source in its folder and subfolders.
function(zuno_add_folder_library target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  zuno_add_library(${target} ${sources} ${ARGN})
endfunction()

# zuno_add_test(<subsystem> <unit> SOURCES ... LIBS ... [TIMEOUT s] [LABELS ...])
function(zuno_add_test subsystem unit)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  set(exe tst_${subsystem}_${unit})
  add_executable(${exe} ${T_SOURCES})
  zuno_target_defaults(${exe})
  target_link_libraries(${exe} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${subsystem}.${unit} COMMAND ${exe})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${subsystem}.${unit} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FORCE_STDERR_LOGGING=1"
    LABELS "${subsystem};${T_LABELS}")
endfunction()
