# Debian's JUCE 7.0.5 plug-in wrappers have faults that a host can trigger. The wrappers compile
# from a copy of Debian's juce_audio_plugin_client module with our patches applied; a patch that
# no longer applies stops the configure step rather than shipping an unpatched wrapper.

function(velor_patch_plugin_client product)
    set(module juce_audio_plugin_client)
    set(source "${JUCE_MODULES_DIR}/${module}")
    set(staging "${CMAKE_BINARY_DIR}/juce-patched-staging")
    set(destination "${CMAKE_BINARY_DIR}/juce-patched/${module}")
    file(GLOB patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/patches/*.patch")
    list(SORT patches)

    find_program(PATCH_PROGRAM patch REQUIRED)
    file(REMOVE_RECURSE "${staging}")
    file(COPY "${source}" DESTINATION "${staging}")

    foreach(patch_file IN LISTS patches)
        execute_process(
            COMMAND "${PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch -i "${patch_file}"
            WORKING_DIRECTORY "${staging}/${module}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "The JUCE patch ${patch_file} no longer applies to ${source}:\n${output}")
        endif()
    endforeach()

    # Only files whose content changed are copied, so re-configuring does not rebuild the wrappers.
    file(GLOB_RECURSE staged RELATIVE "${staging}/${module}" "${staging}/${module}/*")
    foreach(file IN LISTS staged)
        get_filename_component(folder "${destination}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${staging}/${module}/${file}" "${destination}/${file}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${staging}")

    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})

    # The wrappers include their module's headers both by relative path and through the module
    # folder, so the patched copy has to come first on their include path.
    foreach(format VST3 LV2 Standalone)
        if(NOT TARGET ${product}_${format})
            continue()
        endif()
        set_target_properties(juce_audio_plugin_client_${format} PROPERTIES
            INTERFACE_SOURCES "${destination}/juce_audio_plugin_client_${format}.cpp")
        target_include_directories(${product}_${format} BEFORE PRIVATE "${CMAKE_BINARY_DIR}/juce-patched")
    endforeach()
endfunction()
