# Helpers shared by every folder of the tree.

# Folders a header's include name is taken relative to, nearest first: a
# header of production/cardstore is included as "cardstore/X.h", one of
# platform/core as "platform/core/X.h". A project may set its own list.
if(NOT DEFINED VELK_INCLUDE_ROOTS)
  set(VELK_INCLUDE_ROOTS ${PROJECT_SOURCE_DIR})
endif()

# The name a folder's headers are included under, in out.
function(_velk_include_name folder out)
  unset(bestLength)
  foreach(root IN LISTS VELK_INCLUDE_ROOTS)
    file(RELATIVE_PATH name ${root} ${folder})
    if(name MATCHES "^\\.\\." OR IS_ABSOLUTE "${name}")
      continue()
    endif()
    string(LENGTH "${root}" length)
    if(NOT DEFINED bestLength OR length GREATER bestLength)
      set(best "${name}")
      set(bestLength ${length})
    endif()
  endforeach()
  if(NOT DEFINED bestLength)
    message(FATAL_ERROR "${folder} lies under none of VELK_INCLUDE_ROOTS (${VELK_INCLUDE_ROOTS}).")
  endif()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# Makes dir (in the build tree) hold the given headers under include name
# name, each a link to its source, so that "name/X.h" finds exactly these
# files and no other folder's. Links are made anew at every configure (the
# header globs re-run it when a header comes or goes).
function(_velk_header_links dir name)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/${name})
  foreach(header IN LISTS ARGN)
    get_filename_component(file ${header} NAME)
    file(CREATE_LINK ${header} ${dir}/${name}/${file} SYMBOLIC COPY_ON_ERROR)
  endforeach()
endfunction()

# velk_library(NAME [DEPS ...])
# One static library per leaf folder, made of the folder's .cpp files. Its
# headers are named by their module ("carddb/Schema.h", "cardstore/CardState.h",
# "platform/core/ProfileFile.h"), and a library sees only its own headers and
# those of the libraries it links: each library publishes an include folder of
# its own (build/include/NAME) holding links to its headers alone.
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
  _velk_include_name(${CMAKE_CURRENT_SOURCE_DIR} includeName)
  set(includeDir ${PROJECT_BINARY_DIR}/include/${name})
  _velk_header_links(${includeDir} ${includeName} ${headers})
  target_include_directories(${name} ${scope} ${includeDir})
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

# Helper code of tests and benchmarks is included by its path in the tree
# ("tests/cardstore/CardFixture.h", "bench/RecordStoreData.h"):
# velk_tree_headers(TARGET FOLDER) lets TARGET alone see the top-level FOLDER.
function(velk_tree_headers target folder)
  set(dir ${PROJECT_BINARY_DIR}/include/tree-${folder})
  if(NOT IS_SYMLINK ${dir}/${folder} AND NOT EXISTS ${dir}/${folder})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC COPY_ON_ERROR)
  endif()
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

# velk_test(NAME [WIDGETS] [DEPS ...])
# A GoogleTest executable of the folder's .cpp files, registered with CTest
# case by case. Its main (tests/support/main) makes an offscreen GUI
# application first (a widget application with WIDGETS). Tests find their
# fixture folder through VELK_FIXTURES.
function(velk_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(ARG_WIDGETS)
    add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/main/WidgetTestMain.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  else()
    add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/main/TestMain.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} velk_testsupport Qt6::Gui GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${VELK_WARNINGS})
  velk_tree_headers(${name} tests)
  target_compile_definitions(${name} PRIVATE
    VELK_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    VELK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
