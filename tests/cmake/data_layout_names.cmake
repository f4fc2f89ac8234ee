# Fails when a path of the data layout is spelled in code outside store/NotebookFiles.h:
# a string literal that starts with the data folder ("dados/..."). Comments and prose that
# mention the folder inside a sentence are allowed.
#   cmake -DROOT=<source tree> -P data_layout_names.cmake
set(owner "src/store/NotebookFiles.h")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
    ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h)
set(found "")
foreach(source IN LISTS sources)
    if(source STREQUAL owner)
        continue()
    endif()
    file(STRINGS ${ROOT}/${source} lines REGEX "\"dados/")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(code MATCHES "\"dados/")
            string(STRIP "${line}" line)
            string(APPEND found "\n  ${source}: ${line}")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "data layout paths spelled outside ${owner} (use store::files):${found}")
endif()
