# SPDX-License-Identifier: MIT
# Writes the site's service worker from web/sw.js with the list of the site's files and a version
# made of their contents, so that every build with a changed file is a new service worker.
#   cmake -DSITE=DIRECTORY -DTEMPLATE=web/sw.js -DFILES=a.js,b.wasm,... -P stamp-service-worker.cmake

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
