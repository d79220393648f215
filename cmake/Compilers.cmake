# Floating point as written, on every compiler the build knows: a fused multiply-add rounds once
# where the source rounds twice, and the plug-in must render the same bits on every platform.
# GCC on arm64 and Apple's clang contract by default; MSVC does not since Visual Studio 2022
# (17.0, compiler 19.30), where /fp:contract is needed to allow it, while older versions contracted
# under /fp:precise.
if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
    if(MSVC_VERSION LESS 1930)
        message(FATAL_ERROR "MSVC before Visual Studio 2022 may fuse multiply-adds under /fp:precise; "
                            "use Visual Studio 2022 or later")
    endif()
    add_compile_options(/fp:precise)
elseif(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    # clang-cl: the MSVC spelling sets the model, the clang one switches contraction off.
    add_compile_options(/fp:precise /clang:-ffp-contract=off)
else()
    add_compile_options(-ffp-contract=off)
endif()
