# A shared library the plug-in links travels inside each format's folder, beside the binary that
# loads it, and the binary looks there first: the plug-in then runs on machines that do not have
# the library installed. A static library is inside the binary already.
function(velor_bundle_shared_library product library)
    get_target_property(type ${library} TYPE)
    if(NOT type STREQUAL "SHARED_LIBRARY")
        return()
    endif()
    foreach(format VST3 LV2 Standalone)
        set(target ${product}_${format})
        if(TARGET ${target})
            set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
            add_custom_command(TARGET ${target} POST_BUILD
                COMMAND ${CMAKE_COMMAND} -E copy_if_different
                    "$<TARGET_FILE:${library}>"
                    "$<TARGET_FILE_DIR:${target}>/$<TARGET_SONAME_FILE_NAME:${library}>"
                VERBATIM)
        endif()
    endforeach()
endfunction()
