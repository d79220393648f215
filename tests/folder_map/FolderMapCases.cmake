# The check itself, on small trees under the README's own map: each case is one source file with one
# include line, and whether the map lets its folder include that. A map the check reads wrongly, or
# a rule of the house that changes, fails one of them.
#
#   cmake -DROOT=<source tree> -DWORK=<scratch folder> -P FolderMapCases.cmake
cmake_minimum_required(VERSION 3.22)

# file | the include | passes or fails
set(cases
    "base/Helper.cpp|\"dsp/FetCompressor.h\"|fails"
    "dsp/Stage.h|\"base/SimdDispatch.h\"|passes"
    "dsp/Stage.h|<juce_core/juce_core.h>|fails"
    "dsp/Stage.h|\"plugin/WumpProcessor.h\"|fails"
    "kw/art/Piece.cpp|\"kw/look/Palette.h\"|passes"
    "kw/art/Piece.cpp|\"plugin/WumpProcessor.h\"|fails"
    "kw/art/Piece.cpp|\"WumpArt.h\"|fails"
    "kw/Piece.cpp|\"Beside.h\"|passes"
    "kw/Piece.cpp|\"Nowhere.h\"|fails"
    "io/Reader.cpp|\"plugin/WumpProcessor.h\"|fails"
    "plugin/Entry.cpp|\"editor/WumpEditor.h\"|passes"
    "plugin/Entry.cpp|\"editor/WumpScene.h\"|fails"
    "plugin/Entry.cpp|\"../editor/WumpScene.h\"|fails"
    "editor/Face.cpp|\"WumpArt.h\"|passes"
    "editor/Face.cpp|\"standalone/PlayerSession.h\"|fails"
    "tests/area/Rig.cpp|\"tools/render/RenderDriver.h\"|passes"
    "newfolder/Thing.cpp|<vector>|fails")

set(script "${CMAKE_CURRENT_LIST_DIR}/FolderMap.cmake")
set(wrong "")
set(n 0)
foreach(c IN LISTS cases)
    string(REPLACE "|" ";" fields "${c}")
    list(GET fields 0 file)
    list(GET fields 1 include)
    list(GET fields 2 expected)
    math(EXPR n "${n} + 1")
    set(tree "${WORK}/case${n}")
    file(REMOVE_RECURSE "${tree}")
    configure_file("${ROOT}/README.md" "${tree}/README.md" COPYONLY)
    file(WRITE "${tree}/${file}" "#include ${include}\n")
    get_filename_component(folder "${tree}/${file}" DIRECTORY)
    file(WRITE "${folder}/Beside.h" "#pragma once\n")
    foreach(top IN ITEMS base dsp editor plugin standalone tools)
        file(MAKE_DIRECTORY "${tree}/${top}")
    endforeach()

    execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${tree}" -P "${script}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(got passes)
    if(NOT status EQUAL 0)
        set(got fails)
    endif()
    if(NOT got STREQUAL expected)
        list(APPEND wrong "${file} with #include ${include} ${got}, expected to ${expected}:\n${out}")
    endif()
endforeach()

if(wrong)
    list(JOIN wrong "\n" listed)
    message(FATAL_ERROR "folder map cases:\n${listed}")
endif()
message(STATUS "folder map: ${n} cases as expected")
