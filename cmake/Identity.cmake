# The product's identity and the one shared-code library every target links.

set(VELOR_LV2_URI "https://kestlewood.com/plugins/orvane-saturator")

# Adds the plug-in (VST3, LV2 and Standalone wrappers over one static shared-code target) and an
# interface target `${target}::shared` through which tests and tools link that same library.
function(velor_add_product target)
    # LV2 is a Linux format here; its manifest helper would have to run the Windows binary.
    set(formats VST3 LV2 Standalone)
    if(WIN32)
        list(REMOVE_ITEM formats LV2)
    endif()
    juce_add_plugin(${target}
        PRODUCT_NAME "Orvane Saturator"
        PLUGIN_NAME "Orvane Saturator"
        DESCRIPTION "Multiband saturation and distortion"
        COMPANY_NAME "Kestlewood"
        COMPANY_WEBSITE ""
        COMPANY_EMAIL ""
        VERSION ${PROJECT_VERSION}
        PLUGIN_MANUFACTURER_CODE Vlau
        PLUGIN_CODE Vrvo
        FORMATS ${formats}
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        VST3_CATEGORIES Fx Distortion
        LV2URI "${VELOR_LV2_URI}"
        COPY_PLUGIN_AFTER_BUILD FALSE)

    # Hosts read "Fx|Fx|Distortion" from every release of this product; JUCE 7 would drop the
    # repeated "Fx", which changes the class descriptions, so the string is set exactly.
    foreach(property COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
        get_target_property(definitions ${target} ${property})
        list(TRANSFORM definitions REPLACE "^JucePlugin_Vst3Category=.*$" "JucePlugin_Vst3Category=\"Fx|Fx|Distortion\"")
        set_target_properties(${target} PROPERTIES ${property} "${definitions}")
    endforeach()

    target_compile_definitions(${target}
        PUBLIC
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_USE_FLAC=0
            JUCE_USE_OGGVORBIS=0
            JUCE_USE_MP3AUDIOFORMAT=0
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_VST3_CAN_REPLACE_VST2=0
            JUCE_PLUGINHOST_VST3=1
            JUCE_PLUGINHOST_LV2=0
            JUCE_STRICT_REFCOUNTEDPOINTER=1
            JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
            # Debian's JUCE falls back to the product name, which is not a URI.
            JucePlugin_LV2URI="${VELOR_LV2_URI}")

    target_compile_definitions(${target}_VST3 PRIVATE kVstVersionString="VST 3.8.0")

    # MinGW builds of JUCE 7 draw text through GDI; DirectWrite is for MSVC builds only.
    if(MINGW)
        target_compile_definitions(${target} PUBLIC JUCE_USE_DIRECTWRITE=0)
    endif()

    # clang links a sanitiser's runtime into programs only: sanitised bundles take it from the
    # (equally sanitised) program that loads them, so their link must allow undefined symbols.
    if(VELOR_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        foreach(format VST3 LV2)
            get_target_property(options ${target}_${format} LINK_OPTIONS)
            list(REMOVE_ITEM options "-Wl,--no-undefined")
            set_target_properties(${target}_${format} PROPERTIES LINK_OPTIONS "${options}")
        endforeach()
    endif()

    target_link_libraries(${target}
        PRIVATE
            juce::juce_audio_utils
            juce::juce_dsp
        PUBLIC
            PkgConfig::SYSTEM_IMAGE_LIBS
            juce::juce_recommended_config_flags)

    if(VELOR_LTO)
        target_link_libraries(${target} PUBLIC juce::juce_recommended_lto_flags)
    endif()

    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")

    # Linking the shared code publicly would hand its JUCE module sources to every consumer and
    # compile JUCE again; re-exporting only its include directories keeps one compiled copy.
    add_library(${target}_shared INTERFACE)
    add_library(${target}::shared ALIAS ${target}_shared)
    target_link_libraries(${target}_shared INTERFACE ${target})
    target_include_directories(${target}_shared INTERFACE
        $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)

    set(VELOR_PRODUCT_TARGET ${target} PARENT_SCOPE)
    # Where the built VST3 bundle lands, for the tools and tests that load it as a host would.
    set(VELOR_VST3_BUNDLE
        "$<TARGET_GENEX_EVAL:${target}_VST3,$<TARGET_PROPERTY:${target}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        PARENT_SCOPE)
    set(VELOR_LV2_BUNDLE
        "$<TARGET_GENEX_EVAL:${target}_LV2,$<TARGET_PROPERTY:${target}_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
        PARENT_SCOPE)
endfunction()

# Adds our own sources to the shared code with warnings on (JUCE's own sources keep JUCE's flags).
function(velor_sources)
    set(absolute)
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND absolute "${path}")
    endforeach()
    target_sources(${VELOR_PRODUCT_TARGET} PRIVATE ${absolute})
    get_target_property(warnings velor_warnings INTERFACE_COMPILE_OPTIONS)
    set_source_files_properties(${absolute} DIRECTORY "${PROJECT_SOURCE_DIR}"
        PROPERTIES COMPILE_OPTIONS "${warnings}")
endfunction()
