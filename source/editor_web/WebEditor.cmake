# The web editor's build pieces, included where the shared code and the deliverables are defined:
# the helper program, placed beside the standalone program and inside the VST3 bundle next to the
# module, and the page archive packed from page/ and compiled into the shared code.

# The editor looks for the helper beside the module it was loaded from.
get_target_property(marivelt_standalone_dir MariveltZaza_Standalone RUNTIME_OUTPUT_DIRECTORY)
get_target_property(marivelt_vst3_dir MariveltZaza_VST3 LIBRARY_OUTPUT_DIRECTORY)
set(MARIVELT_WEBVIEW_HOST_DESTINATIONS "${marivelt_standalone_dir}" "${marivelt_vst3_dir}")
add_subdirectory(${CMAKE_SOURCE_DIR}/source/editor_web/view_host ${CMAKE_BINARY_DIR}/view_host)
add_dependencies(MariveltZaza_Standalone MariveltWebViewHost)
add_dependencies(MariveltZaza_VST3 MariveltWebViewHost)

set(MARIVELT_PAGE_ARCHIVE ${CMAKE_BINARY_DIR}/page/UI.zip)
set(MARIVELT_PAGE_ARCHIVE_HEADER ${CMAKE_BINARY_DIR}/page/PageArchiveFile.h)
file(GLOB_RECURSE MARIVELT_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/page/*)
add_custom_command(OUTPUT ${MARIVELT_PAGE_ARCHIVE} ${MARIVELT_PAGE_ARCHIVE_HEADER}
    COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${CMAKE_SOURCE_DIR}/page -DARCHIVE=${MARIVELT_PAGE_ARCHIVE}
            -DHEADER=${MARIVELT_PAGE_ARCHIVE_HEADER} -P ${CMAKE_SOURCE_DIR}/source/editor_web/PackPage.cmake
    DEPENDS ${MARIVELT_PAGE_FILES} ${CMAKE_SOURCE_DIR}/source/editor_web/PackPage.cmake
    COMMENT "Packing the page archive"
    VERBATIM)
target_sources(MariveltZaza PRIVATE ${MARIVELT_PAGE_ARCHIVE_HEADER})
# The archive goes in with the assembler's .incbin: no generated source of tens of megabytes.
set_source_files_properties(${CMAKE_SOURCE_DIR}/source/editor_web/PageArchive.cpp
    TARGET_DIRECTORY MariveltZaza
    PROPERTIES
        OBJECT_DEPENDS "${MARIVELT_PAGE_ARCHIVE};${MARIVELT_PAGE_ARCHIVE_HEADER}"
        INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/page
        SKIP_PRECOMPILE_HEADERS ON)
