# Debian's JUCE 7.0.5 plug-in wrappers have faults that a host can trigger, and its X11 window
# and software renderer do work in every frame that an opaque window does not need. The wrappers,
# the GUI module and the graphics module compile from copies of Debian's modules with our patches
# applied (cmake/patches for the wrappers, cmake/patches/<module> for the others); a patch that no
# longer applies stops the configure step rather than shipping an unpatched module.

# Copies `module` into build/juce-patched with the patches in `patch_folder` applied.
function(velor_patch_juce_module module patch_folder)
    set(source "${JUCE_MODULES_DIR}/${module}")
    set(staging "${CMAKE_BINARY_DIR}/juce-patched-staging")
    set(destination "${CMAKE_BINARY_DIR}/juce-patched/${module}")
    file(GLOB patches CONFIGURE_DEPENDS "${patch_folder}/*.patch")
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
endfunction()

function(velor_patch_plugin_client product)
    velor_patch_juce_module(juce_audio_plugin_client "${PROJECT_SOURCE_DIR}/cmake/patches")
    set(destination "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")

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

# Only the module's own source is replaced: what it includes of itself comes from the patched copy
# beside it, while every other file still includes the module's unchanged headers.
function(velor_patch_module_source module)
    velor_patch_juce_module(${module} "${PROJECT_SOURCE_DIR}/cmake/patches/${module}")
    set_target_properties(${module} PROPERTIES
        INTERFACE_SOURCES "${CMAKE_BINARY_DIR}/juce-patched/${module}/${module}.cpp")
endfunction()

# The graphics patch changes a template of the renderer's header that only the module's own
# source instantiates, so the other files' unchanged copy of that header never disagrees with it.
function(velor_patch_juce_gui)
    velor_patch_module_source(juce_graphics)
    velor_patch_module_source(juce_gui_basics)
endfunction()
