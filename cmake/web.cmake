# SPDX-License-Identifier: MIT
# The WebAssembly build (emcmake cmake): the program for the page, built from the same sources
# as the terminal program with the page's backend (src/platform/web/) in place of the terminal.
# Beside it, from the same libraries, the plain stream of lines under node (veldrano_node, for
# the tests that compare its bytes with the native program's). No terminal source is built: no
# terminfo.

# The page's program: its screen and keys, and of posix/ only what main.cpp uses.
veldrano_platform_sources(platform_sources open_page.cpp text web)
add_library(veldrano_platform STATIC ${platform_sources}
            ${CMAKE_SOURCE_DIR}/src/platform/posix/standard_streams.cpp)
target_include_directories(veldrano_platform PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(veldrano_platform PUBLIC veldrano_console veldrano_arithmetic)
veldrano_platform_sources(node_platform_sources open_node.cpp text posix stream)
add_library(veldrano_platform_node STATIC ${node_platform_sources})
target_include_directories(veldrano_platform_node PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(veldrano_platform_node PUBLIC veldrano_console veldrano_arithmetic)

# The run-time errors and the stops are exceptions: every object is built with them.
foreach(target veldrano_arithmetic veldrano_console veldrano_flow veldrano_calc veldrano_platform
               veldrano_platform_node)
    target_compile_options(${target} PRIVATE -fexceptions)
endforeach()

# Asyncify lets the wait for a key return to the browser's event loop (no spinning) and resume
# where it stopped. MODULARIZE: the page makes a fresh instance for every start. The pre-js is
# the hint that every function of the file runs as the page starts (the comment in
# cmake/compile-hint.js, also put first in page.js): measured in headless Chromium 156, medians
# of 2 x 21 loads, the program waits at the title 1.7 to 2.2 ms sooner (46.0 ms to 44.3 and
# 43.8 ms).
set(program_link_options
    -fexceptions
    -sASYNCIFY
    -sMODULARIZE -sEXPORT_NAME=createVeldrano
    -sEXIT_RUNTIME
    -sALLOW_MEMORY_GROWTH
    --extern-pre-js=${CMAKE_SOURCE_DIR}/cmake/compile-hint.js
    -Os)
function(add_web_program target platform)
    add_executable(${target} src/main.cpp)
    target_compile_options(${target} PRIVATE -fexceptions)
    target_link_libraries(${target} PRIVATE veldrano_calc veldrano_flow ${platform}
                          veldrano_console veldrano_arithmetic veldrano_version)
    set_target_properties(${target} PROPERTIES SUFFIX ".js")
    target_link_options(${target} PRIVATE ${program_link_options} ${ARGN})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/compile-hint.js)
endfunction()
# The page's program has no file system: its screen and keys go through the page's bridge, and
# without the file system's emulation veldrano.js is 34 KB instead of 89 and the program waits at
# the title about 4 ms sooner (headless Chromium 156, medians of 20 loads: 39.2 to 35.4 ms).
add_web_program(veldrano veldrano_platform -sENVIRONMENT=web -sFILESYSTEM=0)
# The plain stream reads standard input and writes standard output through the file system's
# streams, which node's runner (tests/web/plain_stream.cjs) hands bytes to.
add_web_program(veldrano_node veldrano_platform_node -sENVIRONMENT=node)
set_target_properties(veldrano_node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node
                                               OUTPUT_NAME veldrano)

# The site: the program's .js and .wasm beside the page's own files from web/.
set(VELDRANO_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page and the program go")
set_target_properties(veldrano PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELDRANO_WEB_SITE})
# The files of web/ only, not its folders, as they are; the page's scripts and its style sheets
# are joined (below); the service worker is written with the list of all the others
# (cmake/stamp-service-worker.cmake).
set(page_scripts blink.js screen.js view.js input/keys.js input/offline.js input/editable.js
                 input/keybar.js page.js)
set(page_styles page.css touch.css)
file(GLOB page_files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
foreach(joined sw.js ${page_scripts} ${page_styles})
    list(REMOVE_ITEM page_files ${CMAKE_SOURCE_DIR}/web/${joined})
endforeach()
set(site_files)
set(site_names veldrano.js veldrano.wasm)
foreach(file ${page_files})
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${VELDRANO_WEB_SITE}/${name}
                       COMMAND ${CMAKE_COMMAND} -E copy ${file} ${VELDRANO_WEB_SITE}/${name}
                       DEPENDS ${file})
    list(APPEND site_files ${VELDRANO_WEB_SITE}/${name})
    list(APPEND site_names ${name})
endforeach()
# The PC's 9 x 16 letters for the page: Debian's fonts-pc, made a WOFF2 (CC BY-SA 4.0, its
# credit is in index.html).
find_file(VELDRANO_PC_FONT Px_IBM_VGA9.ttf PATHS /usr/share/fonts/pc NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          DOC "The 9 x 16 VGA face (Debian package fonts-pc)")
find_program(VELDRANO_WOFF2_COMPRESS woff2_compress NO_CMAKE_FIND_ROOT_PATH DOC "woff2_compress (Debian package woff2)")
if(NOT VELDRANO_PC_FONT OR NOT VELDRANO_WOFF2_COMPRESS)
    message(FATAL_ERROR "The page needs Px_IBM_VGA9.ttf (fonts-pc) and woff2_compress (woff2)")
endif()
set(font_work ${CMAKE_BINARY_DIR}/letters)
add_custom_command(OUTPUT ${VELDRANO_WEB_SITE}/letters.woff2
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${font_work}
                   COMMAND ${CMAKE_COMMAND} -E copy ${VELDRANO_PC_FONT} ${font_work}/letters.ttf
                   COMMAND ${VELDRANO_WOFF2_COMPRESS} ${font_work}/letters.ttf > /dev/null
                   COMMAND ${CMAKE_COMMAND} -E copy ${font_work}/letters.woff2
                           ${VELDRANO_WEB_SITE}/letters.woff2
                   DEPENDS ${VELDRANO_PC_FONT})
list(APPEND site_files ${VELDRANO_WEB_SITE}/letters.woff2)
list(APPEND site_names letters.woff2)
# The page's scripts go as one file, page.js, in this order (each uses those before it), and its
# style sheets as one, page.css: each file a request less, and a script less to run, before the
# first frame (measured in headless Chromium 156, medians of 41 loads: the title's first frame
# at 95.5 ms instead of 99.1 with four scripts and two sheets).
function(join_into output name)
    list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/web/ OUTPUT_VARIABLE parts)
    list(JOIN parts "," part_list)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output}
                               -DINPUTS=${part_list} -P ${CMAKE_SOURCE_DIR}/cmake/concatenate.cmake
                       DEPENDS ${parts} ${CMAKE_SOURCE_DIR}/cmake/concatenate.cmake
                       VERBATIM)
    set(site_files ${site_files} ${VELDRANO_WEB_SITE}/${name} PARENT_SCOPE)
    set(site_names ${site_names} ${name} PARENT_SCOPE)
endfunction()
# page.js goes without the comments and the indentation of its sources
# (cmake/shrink-script.cjs), the compile hint first: 73 KB become 41 KB, and the program waits
# at the title 1.6 to 2.7 ms sooner (headless Chromium 156, medians of 2 x 21 loads: 50.4 ms
# to 47.7, 49.0 to 47.4).
find_program(VELDRANO_NODE node NO_CMAKE_FIND_ROOT_PATH DOC "node (Debian package nodejs)")
if(NOT VELDRANO_NODE)
    message(FATAL_ERROR "The page's build needs node (nodejs)")
endif()
join_into(${CMAKE_BINARY_DIR}/page.joined.js page.js ${page_scripts})
add_custom_command(OUTPUT ${VELDRANO_WEB_SITE}/page.js
                   COMMAND ${VELDRANO_NODE} ${CMAKE_SOURCE_DIR}/cmake/shrink-script.cjs
                           ${CMAKE_BINARY_DIR}/page.joined.js ${VELDRANO_WEB_SITE}/page.js
                           ${CMAKE_SOURCE_DIR}/cmake/compile-hint.js
                   DEPENDS ${CMAKE_BINARY_DIR}/page.joined.js ${CMAKE_SOURCE_DIR}/cmake/shrink-script.cjs
                           ${CMAKE_SOURCE_DIR}/cmake/compile-hint.js
                   VERBATIM)
join_into(${VELDRANO_WEB_SITE}/page.css page.css ${page_styles})
list(JOIN site_names "," site_list)
add_custom_command(OUTPUT ${VELDRANO_WEB_SITE}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DSITE=${VELDRANO_WEB_SITE}
                           -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js -DFILES=${site_list}
                           -P ${CMAKE_SOURCE_DIR}/cmake/stamp-service-worker.cmake
                   VERBATIM
                   DEPENDS ${CMAKE_SOURCE_DIR}/web/sw.js
                           ${CMAKE_SOURCE_DIR}/cmake/stamp-service-worker.cmake
                           ${site_files} veldrano)
add_custom_target(veldrano_page ALL DEPENDS ${site_files} ${VELDRANO_WEB_SITE}/sw.js)
