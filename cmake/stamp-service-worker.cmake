# SPDX-License-Identifier: MIT
# Writes the site's service worker from web/sw.js with the list of the site's files and a version
# made of their contents, so that every build with a changed file is a new service worker; and
# removes from the site what earlier builds left there.
#   cmake -DSITE=DIRECTORY -DTEMPLATE=web/sw.js -DFILES=a.js,b.wasm,... -P stamp-service-worker.cmake

cmake_minimum_required(VERSION 3.13)

string(REPLACE "," ";" files "${FILES}")
list(SORT files)
set(digests "")
set(names "")
foreach(name ${files})
    file(SHA256 "${SITE}/${name}" digest)
    string(APPEND digests "${name} ${digest}\n")
    if(names)
        string(APPEND names ", ")
    endif()
    string(APPEND names "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 VELDRANO_SITE_VERSION)
set(VELDRANO_SITE_FILES "${names}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)

# The site holds this build's files alone: a file an earlier build left there (one that is no
# longer the page's) would be served, and counted in the page's figures, though nothing loads it.
file(GLOB present LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
foreach(name ${present})
    if(NOT name IN_LIST files AND NOT name STREQUAL "sw.js")
        file(REMOVE "${SITE}/${name}")
    endif()
endforeach()
