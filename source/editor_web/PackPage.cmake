# Packs the page into a ZIP of stored entries: the page folder, the generated artwork and the fonts
# under the entry names the page uses. Then writes the header that names the archive for the
# compiler, with its digest so that a compiler cache sees every change of the page.
# Run with -DPAGE_DIR= -DART_DIR= -DFONT_DIR= -DFONTS=entry=file;... -DSTAGE_DIR= -DARCHIVE= -DHEADER=
# -P PackPage.cmake
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${STAGE_DIR}")
foreach(font IN LISTS FONTS)
    string(REPLACE "=" ";" pair "${font}")
    list(GET pair 0 entry)
    list(GET pair 1 source)
    get_filename_component(entry_dir "${STAGE_DIR}/${entry}" DIRECTORY)
    file(MAKE_DIRECTORY "${entry_dir}")
    file(COPY_FILE "${FONT_DIR}/${source}" "${STAGE_DIR}/${entry}")
endforeach()

file(REMOVE "${ARCHIVE}")
get_filename_component(archive_dir "${ARCHIVE}" DIRECTORY)
file(MAKE_DIRECTORY "${archive_dir}")
set(all_entries "")
foreach(root IN ITEMS "${PAGE_DIR}" "${ART_DIR}" "${STAGE_DIR}")
    file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
    list(FILTER entries EXCLUDE REGEX "(^|/)\\.")
    list(SORT entries)
    foreach(entry IN LISTS entries)
        # The page addresses every entry by its plain name: nothing may need escaping. ("_" only for
        # JUCE's check_native_interop.js.)
        if(NOT entry MATCHES "^[A-Za-z0-9._/-]+$")
            message(FATAL_ERROR "page entry name outside letters, digits, '.', '_', '-' and '/': ${entry}")
        endif()
        if(entry IN_LIST all_entries)
            message(FATAL_ERROR "page entry packed twice: ${entry}")
        endif()
    endforeach()
    list(APPEND all_entries ${entries})
    execute_process(COMMAND zip -0 -X -D -q "${ARCHIVE}" ${entries}
                    WORKING_DIRECTORY "${root}"
                    RESULT_VARIABLE zip_result)
    if(NOT zip_result EQUAL 0)
        message(FATAL_ERROR "zip failed (${zip_result}) packing ${root}")
    endif()
endforeach()

file(SHA256 "${ARCHIVE}" digest)
file(WRITE "${HEADER}" "#pragma once\n#define MARIVELT_PAGE_ARCHIVE_FILE \"${ARCHIVE}\"\n#define MARIVELT_PAGE_ARCHIVE_SHA256 \"${digest}\"\n")
