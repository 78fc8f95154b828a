# Packs the page folder into a ZIP of stored entries, then writes the header that names the archive
# for the compiler, with its digest so that a compiler cache sees every change of the page.
# Run with -DPAGE_DIR=... -DARCHIVE=... -DHEADER=... -P PackPage.cmake
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${PAGE_DIR}" "${PAGE_DIR}/*")
list(FILTER entries EXCLUDE REGEX "(^|/)\\.")
list(SORT entries)
foreach(entry IN LISTS entries)
    # The page addresses every entry by its plain name: nothing may need escaping. ("_" only for
    # JUCE's check_native_interop.js.)
    if(NOT entry MATCHES "^[A-Za-z0-9._/-]+$")
        message(FATAL_ERROR "page entry name outside letters, digits, '.', '_', '-' and '/': ${entry}")
    endif()
endforeach()

file(REMOVE "${ARCHIVE}")
get_filename_component(archive_dir "${ARCHIVE}" DIRECTORY)
file(MAKE_DIRECTORY "${archive_dir}")
execute_process(COMMAND zip -0 -X -D -q "${ARCHIVE}" ${entries}
                WORKING_DIRECTORY "${PAGE_DIR}"
                RESULT_VARIABLE zip_result)
if(NOT zip_result EQUAL 0)
    message(FATAL_ERROR "zip failed (${zip_result}) packing ${PAGE_DIR}")
endif()

file(SHA256 "${ARCHIVE}" digest)
file(WRITE "${HEADER}" "#pragma once\n#define MARIVELT_PAGE_ARCHIVE_FILE \"${ARCHIVE}\"\n#define MARIVELT_PAGE_ARCHIVE_SHA256 \"${digest}\"\n")
