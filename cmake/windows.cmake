# The Windows build, cross-compiled with MinGW-w64 (cmake/mingw-w64.cmake) and run under Wine:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DTESSARIL_WINDOWS_LIBRARIES=<Zstandard and libzip> [-DTESSARIL_WINDOWS_QT=<the Windows Qt>]
# `make windows` and `make test` set it up (tools/windows/build.sh); tools/windows/build-qt.sh
# builds the Qt and tools/windows/build-libraries.sh Zstandard and libzip, from Debian's source.
#
# What it builds:
#  - the document layer, its file layer on Windows' own calls (file_system_windows.cpp in place
#    of file_system_posix.cpp) and libzip linked in (zip_library_static.cpp in place of
#    zip_library.cpp, which loads it by its soname);
#  - the GoogleTest program of the document tests that include no header of Linux's, made from
#    Debian's GoogleTest source with the same compiler;
#  - with a Windows Qt found, the editor, one static tessaril-editor.exe with its icon and
#    version resources, the widget kit's QtTest programs and the window's tests of loading,
#    saving, a drop and the command line.
# Everything links statically, so a program runs from its folder with no DLL beside it.

add_link_options(-static -static-libgcc -static-libstdc++)
# Windows 7 and later.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE)

# zlib of Debian's libz-mingw-w64-dev, the static one; Zstandard and libzip from the cache.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
set(TESSARIL_WINDOWS_LIBRARIES "" CACHE PATH "Zstandard and libzip for MinGW (tools/windows/build-libraries.sh --prefix)")
if(NOT EXISTS ${TESSARIL_WINDOWS_LIBRARIES}/lib/libzstd.a OR NOT EXISTS ${TESSARIL_WINDOWS_LIBRARIES}/lib/libzip.a)
  message(FATAL_ERROR "Zstandard and libzip for MinGW are not in \"${TESSARIL_WINDOWS_LIBRARIES}\": "
                      "tools/windows/build-libraries.sh builds them")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${TESSARIL_WINDOWS_LIBRARIES})
find_package(zstd CONFIG REQUIRED)
find_package(libzip CONFIG REQUIRED)

file(GLOB document_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/document/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/document/formats/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/document/file/*.cpp)
list(REMOVE_ITEM document_sources ${CMAKE_CURRENT_SOURCE_DIR}/document/file/file_system_posix.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/document/formats/zip_library.cpp)
add_library(tessaril_document STATIC ${document_sources})
target_include_directories(tessaril_document PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# bcrypt: the random names of temporaries (BCryptGenRandom).
target_link_libraries(tessaril_document PUBLIC libzip::zip zstd::libzstd_static ZLIB::ZLIB bcrypt)

if(BUILD_TESTING)
  enable_testing()
  # Debian's googletest package ships its source; no MinGW build of it exists in Debian.
  set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # The document tests but those that include a header of Linux's (fork, flock, xattrs, modes
  # and owners) outside an `#ifndef _WIN32` block: a test file added on Linux is in this build
  # too, unless it needs Linux.
  file(GLOB document_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/document/test_*.cpp)
  foreach(test_source IN LISTS document_tests)
    file(READ ${test_source} text)
    string(REGEX REPLACE "#ifndef _WIN32\n(#include [^\n]*\n)+#endif" "" text "${text}")
    string(REGEX MATCH "\n#include <(unistd|fcntl|dlfcn|spawn|sys/[a-z]+|linux/[a-z]+)\\.h>" linux_headers "${text}")
    if(linux_headers)
      list(REMOVE_ITEM document_tests ${test_source})
      get_filename_component(name ${test_source} NAME)
      list(APPEND linux_only ${name})
    endif()
  endforeach()
  list(JOIN linux_only ", " linux_only)
  message(STATUS "Document tests left to Linux, for they use its calls: ${linux_only}")
  add_executable(document_tests ${document_tests})
  target_link_libraries(document_tests PRIVATE tessaril_document GTest::gtest GTest::gtest_main)
  target_include_directories(document_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  # The states are read through Wine's drive Z:, the root of the Linux file system.
  target_compile_definitions(document_tests PRIVATE TESSARIL_STATES_DIR="Z:${STATES_DIR}")
  # One test that runs the whole program: each start of Wine costs seconds.
  add_test(NAME windows_document_tests COMMAND document_tests --gtest_brief=1)
  set_tests_properties(windows_document_tests PROPERTIES TIMEOUT 900)
endif()

# The editor: it needs the Windows Qt. When it is missing, TESSARIL_WINDOWS_EDITOR_MISSING says
# so, for the test run to report.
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

  # The widget kit stands on the document layer.
  file(GLOB widgets_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/widgets/*.cpp)
  add_library(tessaril_widgets STATIC ${widgets_sources})
  target_link_libraries(tessaril_widgets PUBLIC tessaril_document Qt6::Widgets)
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

endif()
set(TESSARIL_WINDOWS_EDITOR_MISSING "${editor_missing}" CACHE INTERNAL "")

if(editor_missing)
  message(STATUS "tessaril-editor.exe is not built: ${editor_missing}")
else()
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
    # The window's tests of loading and saving, a drop and the command line, in real Win32
    # windows on Wine, through a folder whose name no code page holds (tests/harness).
    foreach(test_name IN ITEMS test_load_save test_file_drop test_command_line)
      qt_add_executable(${test_name} ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/${test_name}.cpp)
      target_link_libraries(${test_name} PRIVATE tessaril_shell Qt6::Test)
      target_include_directories(${test_name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      target_compile_definitions(${test_name} PRIVATE TESSARIL_STATES_DIR="Z:${STATES_DIR}")
      add_test(NAME windows_${test_name} COMMAND ${test_name})
      set_tests_properties(windows_${test_name} PROPERTIES TIMEOUT 600 RUN_SERIAL ON)
    endforeach()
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
