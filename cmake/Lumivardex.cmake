# Helpers shared by the folder libraries.

# lv_include_dirs(<out> <root>): <root> and every folder below it that holds
# a header, so that "#include "X.h"" finds X.h in whichever concern folder
# of the library it lies.
function(lv_include_dirs out root)
  set(dirs ${root})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${root}/*.h)
  foreach(h IN LISTS headers)
    get_filename_component(d ${h} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# lv_folder_library(<name> [VIEWER_VARIANT] [VIEWER_EXCLUDE files...] [VIEWER_ONLY files...]
#                   [VARIANT_UNITS files...] [LIBS targets...] [VIEWER_LIBS targets...])
# Builds every .cpp/.h of the current folder and its concern folders into the
# static library lv_<name>. With VIEWER_VARIANT the library has a second form,
# lv_<name>_viewer, for the CD/DVD viewer: it lacks the VIEWER_EXCLUDE file
# names (wherever they lie), has the VIEWER_ONLY ones, which the main form
# lacks, and links VIEWER_LIBS. The units both forms share are compiled once
# (in lv_<name>_shared); only the VARIANT_UNITS are compiled for each form,
# for the viewer with LUMIVARDEX_VIEWER defined.
function(lv_folder_library name)
  cmake_parse_arguments(ARG "VIEWER_VARIANT" "" "VIEWER_EXCLUDE;VIEWER_ONLY;VARIANT_UNITS;LIBS;VIEWER_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A folder whose units are still to come.
    add_library(lv_${name} INTERFACE)
    target_link_libraries(lv_${name} INTERFACE ${ARG_LIBS})
    if(ARG_VIEWER_VARIANT)
      add_library(lv_${name}_viewer INTERFACE)
      target_link_libraries(lv_${name}_viewer INTERFACE ${ARG_VIEWER_LIBS})
    endif()
    return()
  endif()
  lv_include_dirs(include_dirs ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT ARG_VIEWER_VARIANT)
    add_library(lv_${name} STATIC ${sources})
    target_include_directories(lv_${name} PUBLIC ${include_dirs})
    target_link_libraries(lv_${name} PUBLIC ${ARG_LIBS})
    return()
  endif()

  set(shared_sources)
  set(main_sources)
  set(viewer_sources)
  set(variant_sources)
  foreach(src IN LISTS sources)
    get_filename_component(n ${src} NAME)
    if(n IN_LIST ARG_VARIANT_UNITS)
      list(APPEND variant_sources ${src})
    elseif(n IN_LIST ARG_VIEWER_EXCLUDE)
      list(APPEND main_sources ${src})
    elseif(n IN_LIST ARG_VIEWER_ONLY)
      list(APPEND viewer_sources ${src})
    else()
      list(APPEND shared_sources ${src})
    endif()
  endforeach()
  # A shared unit is compiled without the viewer's definition for both
  # programs: it asks ProgramVariant at run time instead.
  foreach(src IN LISTS shared_sources)
    file(STRINGS ${src} variant_tests REGEX "LUMIVARDEX_VIEWER")
    if(variant_tests)
      message(FATAL_ERROR "${src} tests LUMIVARDEX_VIEWER, which only the VARIANT_UNITS see; "
                          "ask ProgramVariant::IsViewer() instead")
    endif()
  endforeach()
  # The shared units see the main form's libraries only for their headers:
  # both forms declare the same things.
  add_library(lv_${name}_shared OBJECT ${shared_sources})
  target_include_directories(lv_${name}_shared PUBLIC ${include_dirs})
  target_link_libraries(lv_${name}_shared PUBLIC ${ARG_LIBS})

  add_library(lv_${name} STATIC $<TARGET_OBJECTS:lv_${name}_shared> ${main_sources} ${variant_sources})
  target_include_directories(lv_${name} PUBLIC ${include_dirs})
  target_link_libraries(lv_${name} PUBLIC ${ARG_LIBS})

  add_library(lv_${name}_viewer STATIC $<TARGET_OBJECTS:lv_${name}_shared> ${viewer_sources} ${variant_sources})
  target_include_directories(lv_${name}_viewer PUBLIC ${include_dirs})
  target_compile_definitions(lv_${name}_viewer PRIVATE LUMIVARDEX_VIEWER)
  target_link_libraries(lv_${name}_viewer PUBLIC ${ARG_VIEWER_LIBS})
endfunction()

# lv_test_suite(<folder> LIBS targets...): one test program per test folder
# (its concern folders mirroring the library's included),
# each test case run by ctest as its own process on the offscreen platform,
# and the whole program once more as one process.
function(lv_test_suite folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  if(NOT sources)
    return()
  endif()
  lv_include_dirs(include_dirs ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  add_executable(test_${folder} ${sources})
  target_include_directories(test_${folder} PRIVATE ${include_dirs})
  target_link_libraries(test_${folder} PRIVATE lv_testsupport ${ARG_LIBS})
  if(LV_UNITY_BUILD)
    # Test files keep their fixtures and helpers in anonymous namespaces under
    # names unique within the program; GCC takes a file included into a batch
    # for a header and would warn about every such fixture.
    set_target_properties(test_${folder} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(test_${folder} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  # A sanitized build runs several times slower: its tests get longer.
  if(LV_SANITIZE)
    set(case_timeout 1200)
    set(whole_timeout 3600)
  else()
    set(case_timeout 300)
    set(whole_timeout 900)
  endif()
  gtest_discover_tests(test_${folder}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${case_timeout})
  # The whole program in one process as well: a test that leans on what
  # another left behind fails here. Its sessions under a window manager
  # alone take minutes on a loaded machine.
  add_test(NAME test_${folder}_whole COMMAND test_${folder})
  set_tests_properties(test_${folder}_whole PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${whole_timeout})
endfunction()

# lv_unity(<targets...>): with LV_UNITY_BUILD the targets (and the shared
# units of a library with a viewer form) compile their units in batches of
# eight. Units whose file-local names another unit of the same library uses
# are marked SKIP_UNITY_BUILD_INCLUSION where the library is made.
function(lv_unity)
  if(LV_UNITY_BUILD)
    foreach(t IN LISTS ARGN)
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      if(TARGET ${t}_shared)
        set_target_properties(${t}_shared PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      endif()
    endforeach()
  endif()
endfunction()

# lv_check_no_widget_headers(<folder or file>...): stops the configuration
# when a file of the folders, or one of the files (below the current source
# folder), reaches a Qt Widgets header, through its own includes or those of
# the project's headers it includes. Logic kept there must run and be tested
# without any window.
function(lv_check_no_widget_headers)
  get_target_property(qt_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  set(widgets_dir)
  foreach(d IN LISTS qt_dirs)
    if(d MATCHES "/QtWidgets$")
      set(widgets_dir ${d})
    endif()
  endforeach()
  if(NOT widgets_dir)
    message(FATAL_ERROR "the Qt Widgets headers were not found")
  endif()
  file(GLOB_RECURSE project_headers ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/foundation/*.h
       ${PROJECT_SOURCE_DIR}/catalogue/*.h ${PROJECT_SOURCE_DIR}/pageviewer/*.h ${PROJECT_SOURCE_DIR}/datatools/*.h)
  foreach(h IN LISTS project_headers)
    get_filename_component(n ${h} NAME)
    set(header_${n} ${h})
  endforeach()
  set(todo)
  foreach(item IN LISTS ARGN)
    set(p ${CMAKE_CURRENT_SOURCE_DIR}/${item})
    if(IS_DIRECTORY ${p})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${p}/*.cpp ${p}/*.h)
      list(APPEND todo ${found})
    elseif(EXISTS ${p})
      list(APPEND todo ${p})
    else()
      message(FATAL_ERROR "lv_check_no_widget_headers: ${item} does not exist")
    endif()
  endforeach()
  set(seen)
  while(todo)
    list(POP_FRONT todo f)
    if(f IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${f})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "<([^>]+)>")
        if(EXISTS ${widgets_dir}/${CMAKE_MATCH_1})
          message(FATAL_ERROR "${f} reaches the widget header <${CMAKE_MATCH_1}>; "
                  "it holds no widget code")
        endif()
      elseif(line MATCHES "\"([^\"]+)\"")
        get_filename_component(n ${CMAKE_MATCH_1} NAME)
        if(DEFINED header_${n})
          list(APPEND todo ${header_${n}})
        endif()
      endif()
    endforeach()
  endwhile()
endfunction()
