# JUCE settings shared by every target, the one static JUCE library that tests and tools link,
# and helpers for warnings and sanitizers.

set(QUOR_JUCE_DEFINITIONS
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_CURL=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

set(QUOR_JUCE_MODULES
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_cryptography
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
    juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_processors)

# Project code only: JUCE's own headers come in as system headers.
function(quor_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

set(QUOR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)

function(quor_sanitize target)
    target_compile_options(${target} PRIVATE ${QUOR_SANITIZER_FLAGS})
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
endfunction()

# A static library `name` and its twin `name_asan`, the same code under AddressSanitizer and
# UndefinedBehaviorSanitizer. The twin links the twin of each LINK library that has one, so a
# library's twins must be defined before the libraries that link them. INCLUDE is the library's
# own folder, whose every header is checked against the library's wall (quor_check_headers).
function(quor_add_library_with_twin name)
    cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDE;LINK" ${ARGN})
    foreach(suffix "" _asan)
        set(lib ${name}${suffix})
        add_library(${lib} STATIC ${ARG_SOURCES})
        if(ARG_INCLUDE)
            target_include_directories(${lib} PUBLIC ${ARG_INCLUDE})
        endif()
        if(suffix)
            quor_twin_libraries(links ${ARG_LINK})
        else()
            set(links ${ARG_LINK})
        endif()
        target_link_libraries(${lib} PUBLIC ${links})
        quor_warnings(${lib})
    endforeach()
    quor_sanitize(${name}_asan)
    quor_check_headers(${name} ${ARG_INCLUDE})
endfunction()

# In `out`, the libraries a sanitizer twin links in place of `ARGN`: each one's `_asan` twin where
# it has one, else the library itself.
function(quor_twin_libraries out)
    set(twins)
    foreach(library IN LISTS ARGN)
        if(TARGET ${library}_asan)
            list(APPEND twins ${library}_asan)
        else()
            list(APPEND twins ${library})
        endif()
    endforeach()
    set(${out} ${twins} PARENT_SCOPE)
endfunction()

# The JUCE modules compiled once, for tests, tools and the programs that are not plug-ins.
add_library(quor_juce STATIC)
target_link_libraries(quor_juce
    PRIVATE ${QUOR_JUCE_MODULES}
    PUBLIC juce::pkgconfig_JUCE_CURL_LINUX_DEPS juce::pkgconfig_JUCE_IMG_LINUX_DEPS Threads::Threads)
target_compile_definitions(quor_juce
    PUBLIC ${QUOR_JUCE_DEFINITIONS} JUCE_PLUGINHOST_VST3=1 JUCE_STANDALONE_APPLICATION=1
    INTERFACE $<TARGET_PROPERTY:quor_juce,COMPILE_DEFINITIONS>)
target_include_directories(quor_juce SYSTEM
    INTERFACE $<TARGET_PROPERTY:quor_juce,INCLUDE_DIRECTORIES>)
set_target_properties(quor_juce PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# Binary data of files that a build step makes. juce_add_binary_data needs its files at configure
# time and does not watch them: start from empty placeholders and make the embedding depend on them.
function(quor_add_generated_binary_data target namespace header)
    cmake_parse_arguments(ARG "" "" "GENERATED;SOURCES" ${ARGN})
    foreach(file IN LISTS ARG_GENERATED)
        if(NOT EXISTS "${file}")
            file(WRITE "${file}" "")
        endif()
    endforeach()
    juce_add_binary_data(${target} NAMESPACE ${namespace} HEADER_NAME ${header} SOURCES ${ARG_GENERATED} ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp
        APPEND DEPENDS ${ARG_GENERATED} ${ARG_SOURCES})
endfunction()
