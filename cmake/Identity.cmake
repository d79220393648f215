# The plug-in's identity: one place for the values the host description, the
# editor's about panel and the tools read, as the JucePlugin_* definitions that
# everything compiled against JUCE sees (WUMP_PLUGIN_DEFINITIONS, below).

set(WUMP_PRODUCT_NAME "Wump")
set(WUMP_COMPANY_NAME "Mallow Audio")
set(WUMP_DESCRIPTION
    "A room-mic and overheads compressor on one knob: a 1970s British FET compressor, modded.")

# The maker's web site is a build setting. The default is a placeholder under
# the reserved example.com domain.
set(WUMP_MAKER_HOST "mallowaudio.example.com" CACHE STRING
    "Host name of the maker's web site (shown and opened over https by the about panel)")
if(NOT WUMP_MAKER_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$")
    message(FATAL_ERROR "WUMP_MAKER_HOST must be a plain host name, got '${WUMP_MAKER_HOST}'")
endif()
set(WUMP_MAKER_WEBSITE "https://${WUMP_MAKER_HOST}/")

# The maker's mail address, which hosts show with the plug-in (the VST3 factory's and the LV2
# maintainer's); empty means support@ the web site's host.
set(WUMP_MAKER_MAIL "" CACHE STRING "The maker's mail address (default: support@WUMP_MAKER_HOST)")
if(WUMP_MAKER_MAIL STREQUAL "")
    set(WUMP_MAKER_MAIL_ADDRESS "support@${WUMP_MAKER_HOST}")
else()
    set(WUMP_MAKER_MAIL_ADDRESS "${WUMP_MAKER_MAIL}")
endif()
if(NOT WUMP_MAKER_MAIL_ADDRESS MATCHES "^[A-Za-z0-9._%+-]+@[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$")
    message(FATAL_ERROR "WUMP_MAKER_MAIL must be a plain mail address, got '${WUMP_MAKER_MAIL_ADDRESS}'")
endif()

# The licence LV2 hosts show with the plug-in (doap:license), as a URI; empty means the licence page
# of the maker's web site.
set(WUMP_LICENSE "" CACHE STRING "URI of the plug-in's licence (default: WUMP_MAKER_WEBSITE/license)")
if(WUMP_LICENSE STREQUAL "")
    set(WUMP_LICENSE_URI "${WUMP_MAKER_WEBSITE}license")
else()
    set(WUMP_LICENSE_URI "${WUMP_LICENSE}")
endif()
if(NOT WUMP_LICENSE_URI MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:[^<>\" {}|\\^`]+$")
    message(FATAL_ERROR "WUMP_LICENSE must be a URI, got '${WUMP_LICENSE_URI}'")
endif()

# Effect identifier: the maker's domain reversed, then the product in lower case.
string(REPLACE "." ";" _wump_domain_parts "${WUMP_MAKER_HOST}")
list(REVERSE _wump_domain_parts)
list(JOIN _wump_domain_parts "." _wump_reversed)
string(TOLOWER "${WUMP_PRODUCT_NAME}" _wump_lower)
set(WUMP_EFFECT_IDENTIFIER "${_wump_reversed}.${_wump_lower}")

# Saved sessions refer to the LV2 URI: it never changes, whatever the web site setting says.
set(WUMP_LV2_URI "https://mallowaudio.example.com/plugins/wump")

# The codes hosts know the plug-in by and its AAX category (the bit of ePlugInCategory_Dynamics).
# Saved sessions refer to the codes: never change them.
set(WUMP_MANUFACTURER_CODE Malo)
set(WUMP_PLUGIN_CODE Wump)
set(WUMP_AAX_CATEGORY 2)

# The identity as the framework's plug-in client spells it, for JUCE's modules and everything else
# compiled apart from the plug-in target. juce_add_plugin (Plugin.cmake) gives its format wrappers
# the same definitions from the same values; spelt alike, the two sets meet as one, and a difference
# would show as a redefinition warning in the plug-in target's own sources.
string(HEX "${WUMP_MANUFACTURER_CODE}" _wump_manufacturer_hex)
string(HEX "${WUMP_PLUGIN_CODE}" _wump_plugin_hex)
math(EXPR _wump_version_code
     "(${PROJECT_VERSION_MAJOR} << 16) + (${PROJECT_VERSION_MINOR} << 8) + ${PROJECT_VERSION_PATCH}"
     OUTPUT_FORMAT HEXADECIMAL)
set(WUMP_PLUGIN_DEFINITIONS
    JucePlugin_Name="${WUMP_PRODUCT_NAME}"
    JucePlugin_Desc="${WUMP_DESCRIPTION}"
    JucePlugin_Manufacturer="${WUMP_COMPANY_NAME}"
    JucePlugin_ManufacturerWebsite="${WUMP_MAKER_WEBSITE}"
    JucePlugin_ManufacturerEmail="${WUMP_MAKER_MAIL_ADDRESS}"
    JucePlugin_ManufacturerCode=0x${_wump_manufacturer_hex}
    JucePlugin_PluginCode=0x${_wump_plugin_hex}
    JucePlugin_Version=${PROJECT_VERSION}
    JucePlugin_VersionString="${PROJECT_VERSION}"
    JucePlugin_VersionCode=${_wump_version_code}
    # An effect, without MIDI or ARA.
    JucePlugin_IsSynth=0
    JucePlugin_IsMidiEffect=0
    JucePlugin_WantsMidiInput=0
    JucePlugin_ProducesMidiOutput=0
    JucePlugin_Enable_ARA=0
    JucePlugin_CFBundleIdentifier=${WUMP_EFFECT_IDENTIFIER}
    JucePlugin_AAXIdentifier=${WUMP_EFFECT_IDENTIFIER}
    JucePlugin_AAXManufacturerCode=JucePlugin_ManufacturerCode
    JucePlugin_AAXProductId=JucePlugin_PluginCode
    JucePlugin_AAXCategory=${WUMP_AAX_CATEGORY}
    JucePlugin_AAXDisableBypass=0
    JucePlugin_AAXDisableMultiMono=0
    # Not JUCE's: the page-table resource the AAX host looks for, and the LV2 URI, which Debian's
    # JUCE would otherwise take from the plug-in's name.
    JucePlugin_AAXPageTableFile="WumpPageTables.xml"
    JucePlugin_LV2URI="${WUMP_LV2_URI}")

# Where an AAX SDK lives (macOS and Windows builders); empty means no AAX format.
set(WUMP_AAX_SDK_PATH "" CACHE PATH "Path to the AAX SDK; empty builds no AAX format")
