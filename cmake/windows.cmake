# The Windows build, cross-compiled with MinGW-w64 (cmake/mingw-w64.cmake) and run under Wine:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         [-DCMAKE_PREFIX_PATH=<the Windows Qt>]
# `make windows` and `make test` set it up; tools/windows/build-qt.sh builds the Qt.
#
# What it builds:
#  - the document layer without its file layer, which is written against POSIX calls, and the
#    GoogleTest program of that layer (tests/document without the file layer's tests), made
#    from Debian's GoogleTest source with the same compiler;
#  - with a Windows Qt found, the editor, one static tessaril-editor.exe with its icon and
#    version resources, once the document layer has a file layer for Windows.
# Everything links statically, so a program runs from its folder with no DLL beside it.

add_link_options(-static -static-libgcc -static-libstdc++)
# Windows 7 and later.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE)

# zlib of Debian's libz-mingw-w64-dev, the static one.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# Whether `source` reaches the file layer through its quoted includes, followed from the top
# folder and tests/ as the compiler follows them.
function(reaches_file_layer source result)
  set(seen "")
  set(queue ${source})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    # A change of its includes configures again.
    set_property(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${current})
    file(STRINGS ${current} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
      if(included MATCHES "^document/file/")
        set(${result} TRUE PARENT_SCOPE)
        return()
      endif()
      foreach(base ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
        if(EXISTS ${base}/${included})
          list(APPEND queue ${base}/${included})
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# The sources (globbed from the patterns that follow) that do not reach the file layer into
# `out`, those that do into `out`_left_out; globbing keeps a file added on Linux in the Windows
# build too.
function(without_file_layer out)
  file(GLOB sources CONFIGURE_DEPENDS ${ARGN})
  set(kept "")
  foreach(source IN LISTS sources)
    reaches_file_layer(${source} reaches)
    if(reaches)
      list(APPEND left_out ${source})
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${out}_left_out ${left_out} PARENT_SCOPE)
  if(left_out)
    list(TRANSFORM left_out REPLACE "^${CMAKE_CURRENT_SOURCE_DIR}/" "")
    list(JOIN left_out ", " left_out)
    message(STATUS "Left out of the Windows build, for they use the file layer: ${left_out}")
  endif()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# The document layer but the file layer and what uses it.
without_file_layer(windows_document_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/document/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/document/formats/*.cpp)
# Zstandard and libzip have no MinGW-w64 build in Debian: the readers that use them (RetroArch's
# compression and the bsnes archive) are left out, and so, through the table of forms, is
# every test that reads a state.
foreach(source IN LISTS windows_document_sources)
  file(STRINGS ${source} needs REGEX "#include <(zstd|zip)\\.h>")
  if(needs)
    list(REMOVE_ITEM windows_document_sources ${source})
    list(APPEND without_library ${source})
  endif()
endforeach()
if(without_library)
  string(REPLACE "${CMAKE_CURRENT_SOURCE_DIR}/" "" without_library "${without_library}")
  list(JOIN without_library ", " without_library)
  message(STATUS "Left out of the Windows build, for Debian has no MinGW-w64 Zstandard or libzip: ${without_library}")
endif()
add_library(tessaril_document_core STATIC ${windows_document_sources})
target_include_directories(tessaril_document_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tessaril_document_core PRIVATE ZLIB::ZLIB)

if(BUILD_TESTING)
  enable_testing()
  # Debian's googletest package ships its source; no MinGW build of it exists in Debian.
  set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  without_file_layer(windows_document_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/document/test_*.cpp)
  add_executable(document_tests ${windows_document_tests})
  target_link_libraries(document_tests PRIVATE tessaril_document_core GTest::gtest GTest::gtest_main ZLIB::ZLIB)
  target_include_directories(document_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  # The states are read through Wine's drive Z:, the root of the Linux file system.
  target_compile_definitions(document_tests PRIVATE TESSARIL_STATES_DIR="Z:${STATES_DIR}")
  # One test that runs the whole program: each start of Wine costs seconds.
  add_test(NAME windows_document_tests COMMAND document_tests --gtest_brief=1)
  set_tests_properties(windows_document_tests PROPERTIES TIMEOUT 600)
endif()

# The editor: it needs the Windows Qt and a file layer that builds for Windows. Whatever is
# missing is said in TESSARIL_WINDOWS_EDITOR_MISSING, for the test run to report.
set(TESSARIL_WINDOWS_QT "" CACHE PATH "The Windows Qt (tools/windows/build-qt.sh --prefix); empty: none")
set(editor_missing "")
if(NOT TESSARIL_WINDOWS_QT OR NOT EXISTS ${TESSARIL_WINDOWS_QT}/lib/cmake/Qt6/Qt6Config.cmake)
  set(editor_missing "the Windows Qt is not in the cache (make windows builds it, about an hour of processor time)")
else()
  # The Qt was built for Windows; its moc, rcc and uic are the host Qt's, of the same version.
  list(APPEND CMAKE_FIND_ROOT_PATH ${TESSARIL_WINDOWS_QT})
  set(Qt6_DIR ${TESSARIL_WINDOWS_QT}/lib/cmake/Qt6)
  set(QT_HOST_PATH /usr)
  file(GLOB host_info_dirs /usr/lib/*/cmake/Qt6HostInfo)
  list(GET host_info_dirs 0 host_info_dir)
  get_filename_component(QT_HOST_PATH_CMAKE_DIR ${host_info_dir} DIRECTORY)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  set(CMAKE_AUTOMOC ON)

  # The widget kit stands on the document layer without its file layer.
  file(GLOB widgets_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/widgets/*.cpp)
  add_library(tessaril_widgets STATIC ${widgets_sources})
  target_link_libraries(tessaril_widgets PUBLIC tessaril_document_core Qt6::Widgets)
  set(ICON_SIZES 16 24 32 48 64 128 256)
  string(REPLACE ";" "," icon_size_list "${ICON_SIZES}")
  target_compile_definitions(tessaril_widgets PUBLIC TESSARIL_ICON_SIZES=${icon_size_list})

  if(BUILD_TESTING)
    # The widget kit's QtTest programs, in real Win32 windows (Qt's windows platform) on Wine.
    file(GLOB widget_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/widgets/test_*.cpp)
    foreach(test_source IN LISTS widget_tests)
      get_filename_component(test_name ${test_source} NAME_WE)
      qt_add_executable(${test_name} ${test_source})
      target_link_libraries(${test_name} PRIVATE tessaril_widgets Qt6::Test)
      target_include_directories(${test_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      add_test(NAME windows_${test_name} COMMAND ${test_name})
      set_tests_properties(windows_${test_name} PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
    endforeach()
  endif()

  # Whether the file layer and what calls it build for Windows; the answer is kept until one of
  # their sources changes.
  file(GLOB file_layer_sources ${CMAKE_CURRENT_SOURCE_DIR}/document/file/*.cpp)
  list(APPEND file_layer_sources ${CMAKE_CURRENT_SOURCE_DIR}/document/save_state.cpp)
  set(file_layer_text "")
  foreach(source IN LISTS file_layer_sources)
    file(READ ${source} text)
    string(APPEND file_layer_text "${text}")
  endforeach()
  file(GLOB file_layer_headers ${CMAKE_CURRENT_SOURCE_DIR}/document/file/*.h)
  foreach(header IN LISTS file_layer_headers)
    file(READ ${header} text)
    string(APPEND file_layer_text "${text}")
  endforeach()
  string(MD5 file_layer_hash "${file_layer_text}")
  if(NOT TESSARIL_FILE_LAYER_HASH STREQUAL file_layer_hash)
    message(STATUS "Checking whether the file layer builds for Windows")
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    try_compile(file_layer_builds ${CMAKE_BINARY_DIR}/file-layer-check
      SOURCES ${file_layer_sources}
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${CMAKE_CURRENT_SOURCE_DIR}"
      CXX_STANDARD 20
      OUTPUT_VARIABLE file_layer_output)
    unset(CMAKE_TRY_COMPILE_TARGET_TYPE)
    if(NOT file_layer_builds)
      file(WRITE ${CMAKE_BINARY_DIR}/file-layer-check.log "${file_layer_output}")
    endif()
    set(TESSARIL_FILE_LAYER_BUILDS ${file_layer_builds} CACHE INTERNAL "")
    set(TESSARIL_FILE_LAYER_HASH ${file_layer_hash} CACHE INTERNAL "")
  endif()
  if(NOT TESSARIL_FILE_LAYER_BUILDS)
    set(editor_missing "the file layer (document/file) has no Windows side yet; the compiler's words are in ${CMAKE_BINARY_DIR}/file-layer-check.log")
  endif()
endif()
set(TESSARIL_WINDOWS_EDITOR_MISSING "${editor_missing}" CACHE INTERNAL "")

if(editor_missing)
  message(STATUS "tessaril-editor.exe is not built: ${editor_missing}")
else()
  # The file layer and what calls it, over the rest of the document layer.
  add_library(tessaril_document STATIC ${windows_document_sources_left_out})
  target_link_libraries(tessaril_document PUBLIC tessaril_document_core PRIVATE ZLIB::ZLIB)
  target_link_libraries(tessaril_widgets PUBLIC tessaril_document)

  file(GLOB_RECURSE pages_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.cpp)
  add_library(tessaril_pages STATIC ${pages_sources})
  target_link_libraries(tessaril_pages PUBLIC tessaril_widgets)

  file(GLOB shell_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp)
  list(REMOVE_ITEM shell_sources ${CMAKE_CURRENT_SOURCE_DIR}/shell/main.cpp)
  add_library(tessaril_shell STATIC ${shell_sources})
  target_link_libraries(tessaril_shell PUBLIC tessaril_pages)
  target_compile_definitions(tessaril_shell PUBLIC TESSARIL_VERSION="${PROJECT_VERSION}")

  # The program's icon, every size of the installed PNG icons in one .ico (the large ones kept
  # as PNG inside it, as Windows reads them), and its version, from project().
  set(icon_pngs "")
  set(icotool_args "")
  foreach(size IN LISTS ICON_SIZES)
    set(png ${CMAKE_CURRENT_SOURCE_DIR}/shell/install/tessaril-editor-${size}.png)
    list(APPEND icon_pngs ${png})
    if(size GREATER_EQUAL 256)
      list(APPEND icotool_args -r ${png})
    else()
      list(APPEND icotool_args ${png})
    endif()
  endforeach()
  find_program(ICOTOOL icotool REQUIRED)
  set(TESSARIL_ICO ${CMAKE_BINARY_DIR}/tessaril-editor.ico)
  add_custom_command(OUTPUT ${TESSARIL_ICO}
    COMMAND ${ICOTOOL} -c -o ${TESSARIL_ICO} ${icotool_args}
    DEPENDS ${icon_pngs}
    COMMENT "Making the program's icon from the PNG icons")
  foreach(part MAJOR MINOR PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
      set(TESSARIL_VERSION_${part} 0)
    else()
      set(TESSARIL_VERSION_${part} ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/shell/install/tessaril-editor.rc.in
                 ${CMAKE_BINARY_DIR}/tessaril-editor.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/tessaril-editor.rc PROPERTIES OBJECT_DEPENDS ${TESSARIL_ICO})

  # A window program (no console); the static Qt's Windows platform plugin is linked in.
  qt_add_executable(tessaril-editor WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/shell/main.cpp
                    ${CMAKE_BINARY_DIR}/tessaril-editor.rc)
  target_link_libraries(tessaril-editor PRIVATE tessaril_shell)

  if(BUILD_TESTING)
    # The program's resources, read back from the .exe; then the window under Wine.
    add_test(NAME windows_resources
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/check_resources.sh
                     $<TARGET_FILE:tessaril-editor> ${PROJECT_VERSION} "${ICON_SIZES}")
    add_test(NAME windows_smoke_load_save
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/smoke_load_save.sh
                     $<TARGET_FILE:tessaril-editor> ${PROJECT_VERSION})
    set_tests_properties(windows_smoke_load_save PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
  endif()
endif()
