# Fails when a source or header under QUOR_SOURCE_DIR names an include by a path with a ".." step or
# by an absolute path: either reaches a folder past the includer's wall, which the include paths
# alone would refuse. Run by ctest: cmake -DQUOR_SOURCE_DIR=<checkout> -P CheckIncludePaths.cmake
set(folders Source Quor-Commons Quor-Commons-Gui midiporthandler standalone firmware-updater tools tests)
set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")

set(offences)
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files ${QUOR_SOURCE_DIR}/${folder}/*.h ${QUOR_SOURCE_DIR}/${folder}/*.hpp
                            ${QUOR_SOURCE_DIR}/${folder}/*.c ${QUOR_SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${file} lines REGEX "${include_line}")
        foreach(line IN LISTS lines)
            string(REGEX MATCH "${include_line}" _ "${line}")
            set(path "${CMAKE_MATCH_1}")
            if(path MATCHES "(^|/)\\.\\.(/|$)" OR IS_ABSOLUTE "${path}")
                file(RELATIVE_PATH shown ${QUOR_SOURCE_DIR} ${file})
                list(APPEND offences "${shown}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(offences)
    list(JOIN offences "\n  " listed)
    message(FATAL_ERROR "An include steps out of its folder (\"..\") or names an absolute path:\n  ${listed}")
endif()
