# Helpers shared by every folder of the tree.

# velk_library(NAME [DEPS ...])
# One static library per leaf folder, made of the folder's .cpp files. Include
# paths are the tree roots, so headers are named by their module:
# "carddb/Schema.h", "cardstore/CardState.h", "platform/core/ProfileFile.h".
function(velk_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    set(scope PUBLIC)
    target_compile_options(${name} PRIVATE ${VELK_WARNINGS})
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope}
    ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/production ${PROJECT_SOURCE_DIR}/designer)
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(TARGET ${name} PROPERTY VELK_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY VELK_LIBRARIES ${name})
endfunction()

# True in out when target links Qt Widgets itself or through one of the
# project's libraries (Qt's own modules are not followed).
function(_velk_links_widgets target out)
  set(found FALSE)
  get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
  foreach(dep IN LISTS deps)
    if(dep STREQUAL "Qt6::Widgets" OR dep STREQUAL "Qt::Widgets")
      set(found TRUE)
      break()
    endif()
    if(TARGET ${dep})
      get_target_property(depFolder ${dep} VELK_FOLDER)
      if(depFolder)
        _velk_links_widgets(${dep} nested)
        if(nested)
          set(found TRUE)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The layering the build enforces, checked once every folder is read: only
# libraries under a widgets/ folder may use Qt Widgets.
function(velk_check_layers)
  get_property(libraries GLOBAL PROPERTY VELK_LIBRARIES)
  foreach(lib IN LISTS libraries)
    get_target_property(folder ${lib} VELK_FOLDER)
    if(folder MATCHES "(^|/)widgets(/|$)")
      continue()
    endif()
    _velk_links_widgets(${lib} widgets)
    if(widgets)
      message(FATAL_ERROR "Library ${lib} (${folder}) links Qt Widgets; only libraries under a widgets/ folder may.")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velk_check_layers)

# velk_test(NAME [DEPS ...])
# A GoogleTest executable of the folder's .cpp files, registered with CTest
# case by case. Its main (tests/support/main) makes an offscreen GUI
# application first. Tests find their fixture folder through VELK_FIXTURES.
function(velk_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/main/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} velk_testsupport Qt6::Gui GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${VELK_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    VELK_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    VELK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
