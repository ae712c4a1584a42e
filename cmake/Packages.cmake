# The release packages, made by CPack from the install rules (cmake/Install.cmake); scripts/package
# runs it in each build tree. Linux: the Debian package orvane-saturator_VERSION_ARCH.deb. Windows:
# orvane-saturator-VERSION-windows-x64.zip, everything in one folder of that name.

set(CPACK_PACKAGE_NAME orvane-saturator)
set(CPACK_PACKAGE_VENDOR "Kestlewood")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multiband saturation and distortion plug-in (VST3, LV2)")
set(CPACK_STRIP_FILES ON)
set(velor_package_maintainer "Kestlewood <support@kestlewood.com>")
set(VELOR_WINDOWS_ZIP_NAME "orvane-saturator-${PROJECT_VERSION}-windows-x64")

# `text` as the continuation lines of a Debian control-style field: each line indented by one
# space, an empty line written as " .".
function(velor_debian_field_text variable text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
    string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "${VELOR_WINDOWS_ZIP_NAME}")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_COMPONENTS_ALL Runtime Debian)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_NAME orvane-saturator)
    set(CPACK_DEBIAN_PACKAGE_SECTION sound)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${velor_package_maintainer}")
    # dpkg-shlibdeps reads every binary's libraries, Highway's among them: the package depends on
    # the distribution's libhwy1 instead of carrying the bundles' private copies.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
    # CPack puts the summary before this, as the synopsis.
    set(CPACK_PACKAGE_DESCRIPTION "Orvane Saturator by Kestlewood splits the signal into up to five bands with
a linear-phase crossover and drives each band into one of seven saturation
curves (Tube, Tape, Warm, Clip, Fold, Rectify, Crush), oversampled up to 16
times, with gain matching that keeps the loudness steady as the drive changes.

The package installs the VST3 plug-in in /usr/lib/vst3, the LV2 plug-in in
/usr/lib/lv2, the standalone app (orvane-saturator) and the offline renderer
fervo-render, which renders audio files through the plug-in.")

    # The Debian copyright file (machine-readable) carries the same notices as the shipped licence.
    set(velor_debian "${CMAKE_BINARY_DIR}/debian")
    file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
    velor_debian_field_text(licence "${licence}")
    string(APPEND copyright
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: Orvane Saturator\n"
        "Upstream-Contact: ${velor_package_maintainer}\n\n"
        "Files: *\n"
        "Copyright: 2026-2027 Kestlewood\n"
        "License: proprietary\n${licence}\n")
    file(GLOB font_licences "${PROJECT_SOURCE_DIR}/resources/fonts/*/OFL.txt")
    foreach(font_licence IN LISTS font_licences)
        file(STRINGS "${font_licence}" notice LIMIT_COUNT 1)
        string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" notice "${notice}")
        file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${font_licence}")
        get_filename_component(folder "${folder}" DIRECTORY)
        string(APPEND copyright "\nFiles: ${folder}/*\nCopyright: ${notice}\nLicense: OFL-1.1\n")
    endforeach()
    # One copy of the fonts' licence, from its title on.
    list(GET font_licences 0 font_licence)
    file(READ "${font_licence}" ofl)
    string(FIND "${ofl}" "SIL OPEN FONT LICENSE" title)
    string(SUBSTRING "${ofl}" ${title} -1 ofl)
    velor_debian_field_text(ofl "${ofl}")
    string(APPEND copyright "\nLicense: OFL-1.1\n${ofl}\n")
    velor_write_text("${velor_debian}/copyright" "${copyright}" LF)

    configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/changelog" "${velor_debian}/changelog" @ONLY)
    file(STRINGS "${velor_debian}/changelog" latest LIMIT_COUNT 1)
    if(NOT latest MATCHES "^orvane-saturator \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "packaging/debian/changelog: its latest entry is not version ${PROJECT_VERSION}: ${latest}")
    endif()
    # Debian wants the changelog compressed, without the time of compression in the file.
    execute_process(COMMAND gzip -9 -n -c "${velor_debian}/changelog"
                    OUTPUT_FILE "${velor_debian}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
    install(FILES "${velor_debian}/copyright" "${velor_debian}/changelog.gz"
            DESTINATION ${velor_doc_dir} COMPONENT Debian EXCLUDE_FROM_ALL)
endif()

include(CPack)
