# SPDX-License-Identifier: GPL-3.0-or-later
# Turns the manual's Markdown into one HTML page: cmark makes the body, this script puts the
# page around it and gives every heading an id for the links of the contents.
#   cmake -DCMARK=... -DINPUT=manual.md -DOUTPUT=.../index.html -P BuildManual.cmake
execute_process(COMMAND "${CMARK}" --to html "${INPUT}"
    OUTPUT_VARIABLE body RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmark failed on ${INPUT}")
endif()
# A ';' would split the CMake lists below; it is kept out of the way while ids are added.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" body "${body}")
string(REGEX MATCHALL "<h[1-6]>[^<]*</h[1-6]>" headings "${body}")
foreach(heading IN LISTS headings)
    string(REGEX REPLACE "^<h([1-6])>([^<]*)</h[1-6]>$" "\\1" level "${heading}")
    string(REGEX REPLACE "^<h[1-6]>([^<]*)</h[1-6]>$" "\\1" text "${heading}")
    string(REPLACE "&amp${semicolon}" "" slug "${text}")
    string(TOLOWER "${slug}" slug)
    string(REGEX REPLACE "[^a-z0-9]+" "-" slug "${slug}")
    string(REGEX REPLACE "^-|-$" "" slug "${slug}")
    string(REPLACE "${heading}" "<h${level} id=\"${slug}\">${text}</h${level}>" body "${body}")
endforeach()
string(REPLACE "${semicolon}" ";" body "${body}")
file(WRITE "${OUTPUT}" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Quillock Help</title>
<style>
body { font-family: sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; line-height: 1.45; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.5em; text-align: left; vertical-align: top; }
code, pre { background: #f2f2f2; }
h2 { border-bottom: 1px solid #ccc; }
</style>
</head>
<body>
${body}</body>
</html>
")
