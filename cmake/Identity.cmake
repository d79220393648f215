# The plug-in's identity: one place for the values the host description, the
# editor's about panel and the tools read. JUCE turns them into JucePlugin_*
# definitions of the shared code.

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

# Where an AAX SDK lives (macOS and Windows builders); empty means no AAX format.
set(WUMP_AAX_SDK_PATH "" CACHE PATH "Path to the AAX SDK; empty builds no AAX format")
