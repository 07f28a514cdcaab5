# SPDX-License-Identifier: MIT
# Writes the files named, one after the other, into one: the page's scripts become the one
# page.js that the page loads, its style sheets the one page.css.
#   cmake -DOUTPUT=FILE -DINPUTS=a.js,b.js,... -P concatenate.cmake

string(REPLACE "," ";" inputs "${INPUTS}")
set(text "")
foreach(input ${inputs})
    file(READ "${input}" part)
    string(APPEND text "${part}")
endforeach()
file(WRITE "${OUTPUT}.part" "${text}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
