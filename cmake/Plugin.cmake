# The plug-in target and its formats. juce_add_plugin makes Wump, the framework's "shared code",
# and a format wrapper for each format (Wump_VST3, Wump_Standalone, ...); only those wrappers link
# Wump. Wump holds nothing but the plug-in entry (plugin/) and the framework's client utilities, and
# links the processor; everything else links the libraries below it.

set(WUMP_FORMATS "")
if(WUMP_BUILD_PLUGIN_FORMATS AND APPLE)
    set(WUMP_FORMATS AU VST3 Standalone)
elseif(WUMP_BUILD_PLUGIN_FORMATS)
    # Windows and Linux; Linux's LV2 is our own (host/lv2), not the framework's.
    set(WUMP_FORMATS VST3 Standalone)
endif()
if(WUMP_AAX_SDK_PATH AND (APPLE OR WIN32))
    juce_set_aax_sdk_path("${WUMP_AAX_SDK_PATH}")
    list(APPEND WUMP_FORMATS AAX)
endif()

# The modules are compiled once for all the formats, as the plug-in's shared code would compile them
# (a Standalone among them, for one, means no splash screen in its windows).
target_compile_definitions(wump_juce PUBLIC ${WUMP_PLUGIN_DEFINITIONS})
foreach(format IN LISTS WUMP_FORMATS)
    target_compile_definitions(wump_juce PRIVATE JucePlugin_Build_${format}=1)
endforeach()

if(NOT WUMP_FORMATS)
    return()
endif()

# Every value is one of Identity.cmake's, which gives the same to what is compiled apart from Wump.
juce_add_plugin(Wump
    PRODUCT_NAME "${WUMP_PRODUCT_NAME}"
    COMPANY_NAME "${WUMP_COMPANY_NAME}"
    COMPANY_WEBSITE "${WUMP_MAKER_WEBSITE}"
    COMPANY_EMAIL "${WUMP_MAKER_MAIL_ADDRESS}"
    BUNDLE_ID "${WUMP_EFFECT_IDENTIFIER}"
    AAX_IDENTIFIER "${WUMP_EFFECT_IDENTIFIER}"
    DESCRIPTION "${WUMP_DESCRIPTION}"
    PLUGIN_MANUFACTURER_CODE ${WUMP_MANUFACTURER_CODE}
    PLUGIN_CODE ${WUMP_PLUGIN_CODE}
    VERSION ${PROJECT_VERSION}
    FORMATS ${WUMP_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Dynamics
    AAX_CATEGORY ${WUMP_AAX_CATEGORY}
    LV2URI "${WUMP_LV2_URI}")

# Only the VST3 entry points leave the module, as only the LV2 ones leave the LV2 binary: a host
# that has loaded another plug-in built on another copy of the framework must never bind its
# symbols to ours, nor ours to its.
if(TARGET Wump_VST3 AND UNIX AND NOT APPLE)
    set(_wump_vst3_exports "${PROJECT_SOURCE_DIR}/plugin/Vst3Exports.map")
    target_link_options(Wump_VST3 PRIVATE "LINKER:--version-script=${_wump_vst3_exports}")
    set_property(TARGET Wump_VST3 APPEND PROPERTY LINK_DEPENDS "${_wump_vst3_exports}")
endif()
