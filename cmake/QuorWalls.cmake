# The walls between libraries, as the build enforces them: a library's include path is its own
# folder, and it sees the libraries below it only through what it links.

# Every header of a library compiles on its own, seeing only what the library's users see (its
# include path and what it links), as part of the normal build: a header that reaches past its
# library's wall fails to build even when none of the library's sources includes it. The folders
# are listed again at each build, so a header added to one is checked with no edit here.
add_custom_target(quor_header_checks ALL)

function(quor_check_headers target)
    set(headers)
    foreach(folder IN LISTS ARGN)
        file(GLOB folder_headers CONFIGURE_DEPENDS ${folder}/*.h)
        list(APPEND headers ${folder_headers})
    endforeach()
    if(NOT headers)
        return()
    endif()
    target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${ARGN} FILES ${headers})
    set_target_properties(${target} PROPERTIES VERIFY_INTERFACE_HEADER_SETS ON)
    add_dependencies(quor_header_checks ${target}_verify_interface_header_sets)
endfunction()
