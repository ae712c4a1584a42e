# What `cmake --install` puts where, and the two packages made from it (cmake/Packages.cmake).
# Linux, under the prefix: lib/vst3 and lib/lv2 (the bundles as built), bin (the standalone app
# as orvane-saturator, and fervo-render), share/applications and share/icons (the app's desktop
# entry and icon), share/man/man1 (the two programs' manual pages), share/doc/orvane-saturator (the
# licence and a README). Windows, at the top of
# the prefix: the VST3 bundle, the two programs, LICENSE.txt and INSTALL.txt.
#
# Components: Runtime holds everything but the licence (Licence) and the private copies of shared
# libraries inside the bundles (Bundled); a plain install takes all three. The Debian package
# takes Runtime and its own Debian component, which carries the licence as its copyright file and
# depends on the distribution's libraries instead of the private copies.

set(velor_install_docs "${CMAKE_BINARY_DIR}/install-docs")

# The licence as it ships: the product's own notice, then each embedded font's notice and licence.
function(velor_write_shipped_licence output newline)
    file(READ "${PROJECT_SOURCE_DIR}/LICENSE" text)
    file(GLOB font_licences "${PROJECT_SOURCE_DIR}/resources/fonts/*/OFL.txt")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/LICENSE" ${font_licences})
    foreach(licence IN LISTS font_licences)
        get_filename_component(folder "${licence}" DIRECTORY)
        get_filename_component(font "${folder}" NAME)
        file(READ "${licence}" font_text)
        string(APPEND text "\n\n---- The font ${font} ----\n\n${font_text}")
    endforeach()
    velor_write_text("${output}" "${text}" ${newline})
endfunction()

# Writes `text` with LF or, for files Windows users open, CRLF line ends.
function(velor_write_text output text newline)
    string(REPLACE "\r\n" "\n" text "${text}")
    if(newline STREQUAL "CRLF")
        string(REPLACE "\n" "\r\n" text "${text}")
    endif()
    file(WRITE "${output}.new" "${text}")
    file(COPY_FILE "${output}.new" "${output}" ONLY_IF_DIFFERENT)
    file(REMOVE "${output}.new")
endfunction()

# Strips the installed file at `path` (relative to the prefix) when the install strips
# (`cmake --install --strip`, CPack's CPACK_STRIP_FILES); the rules that install programs under
# another name, or a whole bundle, cannot ask install(TARGETS) to.
function(velor_strip_on_install path component)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            file(GLOB stripped \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\")
            foreach(file IN LISTS stripped)
                execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${file}\" COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()" COMPONENT ${component})
endfunction()

# A plug-in bundle folder as built, under `destination`: its binary in Runtime, stripped on request,
# and any private library copy (a versioned `*.so.N` beside the binary) in Bundled.
function(velor_install_bundle bundle destination binary_glob)
    install(DIRECTORY "${bundle}" DESTINATION "${destination}" COMPONENT Runtime
            PATTERN "*.so.*" EXCLUDE)
    if(NOT WIN32)
        install(DIRECTORY "${bundle}" DESTINATION "${destination}" COMPONENT Bundled
                FILES_MATCHING PATTERN "*.so.*")
    endif()
    velor_strip_on_install("${destination}/${binary_glob}" Runtime)
endfunction()

function(velor_install_program target destination name)
    install(PROGRAMS "$<TARGET_FILE:${target}>" DESTINATION "${destination}" RENAME "${name}" COMPONENT Runtime)
    velor_strip_on_install("${destination}/${name}" Runtime)
endfunction()

get_target_property(velor_product_name ${VELOR_PRODUCT_TARGET} JUCE_PRODUCT_NAME)

if(WIN32)
    velor_install_bundle("${VELOR_VST3_BUNDLE}" . "${velor_product_name}.vst3/Contents/*/*.vst3")
    velor_install_program(${VELOR_PRODUCT_TARGET}_Standalone . "${velor_product_name}.exe")
    velor_install_program(fervo-render . fervo-render.exe)

    velor_write_shipped_licence("${velor_install_docs}/LICENSE.txt" CRLF)
    file(READ "${PROJECT_SOURCE_DIR}/packaging/INSTALL-windows.txt" install_note)
    string(CONFIGURE "${install_note}" install_note @ONLY)
    velor_write_text("${velor_install_docs}/INSTALL.txt" "${install_note}" CRLF)
    install(FILES "${velor_install_docs}/LICENSE.txt" DESTINATION . COMPONENT Licence)
    install(FILES "${velor_install_docs}/INSTALL.txt" DESTINATION . COMPONENT Runtime)
else()
    set(velor_doc_dir share/doc/orvane-saturator)
    velor_install_bundle("${VELOR_VST3_BUNDLE}" lib/vst3 "${velor_product_name}.vst3/Contents/*/*.so")
    velor_install_bundle("${VELOR_LV2_BUNDLE}" lib/lv2 "${velor_product_name}.lv2/*.so")
    velor_install_program(${VELOR_PRODUCT_TARGET}_Standalone bin orvane-saturator)
    velor_install_program(fervo-render bin fervo-render)

    set(velor_linux_resources "${PROJECT_SOURCE_DIR}/resources/linux")
    install(FILES "${velor_linux_resources}/orvane-saturator.desktop" DESTINATION share/applications COMPONENT Runtime)
    foreach(size 48x48 128x128)
        install(FILES "${velor_linux_resources}/icons/${size}/orvane-saturator.png"
                DESTINATION share/icons/hicolor/${size}/apps COMPONENT Runtime)
    endforeach()

    foreach(page orvane-saturator.1 fervo-render.1)
        configure_file("${PROJECT_SOURCE_DIR}/packaging/man/${page}" "${velor_install_docs}/${page}" @ONLY)
        # Compressed as Debian wants manual pages, without the time of compression in the file.
        execute_process(COMMAND gzip -9 -n -c "${velor_install_docs}/${page}"
                        OUTPUT_FILE "${velor_install_docs}/${page}.gz" COMMAND_ERROR_IS_FATAL ANY)
        install(FILES "${velor_install_docs}/${page}.gz" DESTINATION share/man/man1 COMPONENT Runtime)
    endforeach()

    velor_write_shipped_licence("${velor_install_docs}/LICENSE" LF)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/README.linux" "${velor_install_docs}/README" @ONLY)
    install(FILES "${velor_install_docs}/LICENSE" DESTINATION ${velor_doc_dir} COMPONENT Licence)
    install(FILES "${velor_install_docs}/README" DESTINATION ${velor_doc_dir} COMPONENT Runtime)
endif()
