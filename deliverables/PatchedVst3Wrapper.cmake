# JUCE's VST3 wrapper reads the private block it appends to the plug-in's state (a bypass flag) with
# ValueTree::readFromData, which trusts a host's nesting and counts, and subtracts the block's declared
# size unchecked. And it asks the host to restart from inside setComponentState, where a host holding a
# lock across the call (Ardour 7.3 loading a preset) waits for itself. The VST3 module compiles a copy of
# the wrapper with juce_VST3_Wrapper.patch applied: it reads only the blocks the wrapper writes, ignores a
# trailer that does not fit, and asks for that restart on the message thread's next turn. The patch is
# made for this one file, so any other wrapper stops the configure.
set(MARIVELT_JUCE_VST3_WRAPPER ${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp)
set(MARIVELT_JUCE_VST3_WRAPPER_SHA256 394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9)
set(MARIVELT_VST3_WRAPPER_PATCH ${CMAKE_CURRENT_SOURCE_DIR}/juce_VST3_Wrapper.patch)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MARIVELT_JUCE_VST3_WRAPPER} ${MARIVELT_VST3_WRAPPER_PATCH})

file(SHA256 ${MARIVELT_JUCE_VST3_WRAPPER} wrapperHash)
if(NOT wrapperHash STREQUAL MARIVELT_JUCE_VST3_WRAPPER_SHA256)
    message(FATAL_ERROR "${MARIVELT_JUCE_VST3_WRAPPER} is not the JUCE 7.0.5 wrapper that "
                        "${MARIVELT_VST3_WRAPPER_PATCH} mends (SHA-256 ${wrapperHash}, expected "
                        "${MARIVELT_JUCE_VST3_WRAPPER_SHA256}): port the patch to it and update the hash.")
endif()

find_program(MARIVELT_PATCH patch REQUIRED)
set(patchedWrapper ${CMAKE_CURRENT_BINARY_DIR}/juce_VST3_Wrapper.cpp)
file(REMOVE ${patchedWrapper}.new ${patchedWrapper}.new.rej)
execute_process(COMMAND ${MARIVELT_PATCH} --batch --forward --quiet --input=${MARIVELT_VST3_WRAPPER_PATCH}
                        --output=${patchedWrapper}.new ${MARIVELT_JUCE_VST3_WRAPPER}
                RESULT_VARIABLE patchResult)
if(NOT patchResult EQUAL 0)
    message(FATAL_ERROR "${MARIVELT_VST3_WRAPPER_PATCH} does not apply to ${MARIVELT_JUCE_VST3_WRAPPER}")
endif()
# Rewritten only when it changes, so that a configure alone does not recompile the module.
file(COPY_FILE ${patchedWrapper}.new ${patchedWrapper} ONLY_IF_DIFFERENT)
file(REMOVE ${patchedWrapper}.new)

get_target_property(vst3ClientSources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(juceVst3Client ${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)
if(NOT juceVst3Client IN_LIST vst3ClientSources)
    message(FATAL_ERROR "JUCE's VST3 client target no longer lists ${juceVst3Client}")
endif()
list(TRANSFORM vst3ClientSources REPLACE "^${juceVst3Client}$" ${patchedWrapper})
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${vst3ClientSources})
# The copy's relative includes ("../utility/...") resolve against JUCE's own folder.
get_filename_component(juceWrapperFolder ${MARIVELT_JUCE_VST3_WRAPPER} DIRECTORY)
set_source_files_properties(${patchedWrapper} PROPERTIES COMPILE_OPTIONS "-iquote;${juceWrapperFolder}")
