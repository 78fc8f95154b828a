# The web editor's build pieces, included where the shared code and the deliverables are defined:
# the helper program, placed beside the standalone program and inside the VST3 bundle next to the
# module, and the page archive packed from page/, the generated artwork and the fonts.

# The editor looks for the helper beside the module it was loaded from.
get_target_property(marivelt_standalone_dir MariveltZaza_Standalone RUNTIME_OUTPUT_DIRECTORY)
get_target_property(marivelt_vst3_dir MariveltZaza_VST3 LIBRARY_OUTPUT_DIRECTORY)
set(MARIVELT_WEBVIEW_HOST_DESTINATIONS "${marivelt_standalone_dir}" "${marivelt_vst3_dir}")
add_subdirectory(${CMAKE_SOURCE_DIR}/source/editor_web/view_host ${CMAKE_BINARY_DIR}/view_host)
add_dependencies(MariveltZaza_Standalone MariveltWebViewHost)
add_dependencies(MariveltZaza_VST3 MariveltWebViewHost)

# The page's images and data files are drawn by our own generator, which links the shared code for
# JUCE's graphics. It runs again only when its own sources or the fonts change.
set(MARIVELT_PAGE_ART_DIR ${CMAKE_BINARY_DIR}/page/art)
set(MARIVELT_PAGE_ART_STAMP ${MARIVELT_PAGE_ART_DIR}/.drawn)
file(GLOB MARIVELT_PAGE_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/page_art/*.cpp ${CMAKE_SOURCE_DIR}/tools/page_art/*.h)
set(MARIVELT_LAYER_DIGESTS ${CMAKE_SOURCE_DIR}/tools/page_art/RecordLayerDigests.cmake)
file(GLOB MARIVELT_FONTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/fonts/*.ttf)
add_executable(MariveltPageArt ${MARIVELT_PAGE_ART_SOURCES})
target_include_directories(MariveltPageArt PRIVATE $<TARGET_PROPERTY:MariveltZaza,INCLUDE_DIRECTORIES>)
target_link_libraries(MariveltPageArt PRIVATE MariveltZaza)
marivelt_unity_build(16 MariveltPageArt)
# No precompiled header: its few sources need only JUCE's graphics, cheaper to read than to precompile.
# The one program that links the shared code without the archive it draws for.
set_target_properties(MariveltPageArt PROPERTIES MARIVELT_DRAWS_PAGE_ART ON)
add_custom_command(OUTPUT ${MARIVELT_PAGE_ART_STAMP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${MARIVELT_PAGE_ART_DIR}
    COMMAND MariveltPageArt ${MARIVELT_PAGE_ART_DIR} ${CMAKE_SOURCE_DIR}/resources/fonts
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${MARIVELT_PAGE_ART_DIR}/assets/knob-studies/heritage-v2 -P ${MARIVELT_LAYER_DIGESTS}
    COMMAND ${CMAKE_COMMAND} -E touch ${MARIVELT_PAGE_ART_STAMP}
    DEPENDS ${MARIVELT_PAGE_ART_SOURCES} ${MARIVELT_LAYER_DIGESTS} ${MARIVELT_FONTS}
    COMMENT "Drawing the page's artwork"
    VERBATIM)

# Font entries of the page, by the names its style sheets use, taken from the vendored fonts.
set(MARIVELT_PAGE_FONTS
    "PanelLabel.ttf=Archivo-Label.ttf"
    "assets/module-redesign/PanelLabel.ttf=Archivo-Label.ttf"
    "assets/module-redesign/InstrumentSerif.ttf=InstrumentSerif-Regular.ttf"
    "assets/module-redesign/IBMPlexMono.ttf=IBMPlexMono-Regular.ttf")

set(MARIVELT_PAGE_ARCHIVE ${CMAKE_BINARY_DIR}/page/UI.zip)
set(MARIVELT_PAGE_ARCHIVE_HEADER ${CMAKE_BINARY_DIR}/page/PageArchiveFile.h)
file(GLOB_RECURSE MARIVELT_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/page/*)
add_custom_command(OUTPUT ${MARIVELT_PAGE_ARCHIVE} ${MARIVELT_PAGE_ARCHIVE_HEADER}
    COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${CMAKE_SOURCE_DIR}/page -DART_DIR=${MARIVELT_PAGE_ART_DIR}
            -DFONT_DIR=${CMAKE_SOURCE_DIR}/resources/fonts "-DFONTS=${MARIVELT_PAGE_FONTS}"
            -DSTAGE_DIR=${CMAKE_BINARY_DIR}/page/fonts -DARCHIVE=${MARIVELT_PAGE_ARCHIVE}
            -DHEADER=${MARIVELT_PAGE_ARCHIVE_HEADER} -P ${CMAKE_SOURCE_DIR}/source/editor_web/PackPage.cmake
    DEPENDS ${MARIVELT_PAGE_FILES} ${MARIVELT_PAGE_ART_STAMP} ${MARIVELT_FONTS}
            ${CMAKE_SOURCE_DIR}/source/editor_web/PackPage.cmake
    COMMENT "Packing the page archive"
    VERBATIM)

# The archive goes in with the assembler's .incbin: no generated source of tens of megabytes. Every
# program or module that links the shared code links the archive too, except the generator; static
# libraries leave it to what links them.
add_library(MariveltPageArchive STATIC ${CMAKE_SOURCE_DIR}/source/editor_web/PageArchive.cpp ${MARIVELT_PAGE_ARCHIVE_HEADER})
target_include_directories(MariveltPageArchive PRIVATE ${CMAKE_BINARY_DIR}/page)
set_source_files_properties(${CMAKE_SOURCE_DIR}/source/editor_web/PageArchive.cpp
    PROPERTIES OBJECT_DEPENDS "${MARIVELT_PAGE_ARCHIVE};${MARIVELT_PAGE_ARCHIVE_HEADER}")
target_link_libraries(MariveltZaza INTERFACE
    $<$<AND:$<NOT:$<BOOL:$<TARGET_PROPERTY:MARIVELT_DRAWS_PAGE_ART>>>,$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,STATIC_LIBRARY>>>:MariveltPageArchive>)
