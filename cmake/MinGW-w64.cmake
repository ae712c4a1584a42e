# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 GCC, POSIX thread model (JUCE's threads
# and std::thread share the winpthreads runtime). Everything links statically, so the binaries need
# only Windows' own DLLs. scripts/build --windows passes VELOR_WINDOWS_DEPS, the folder of the
# libraries built from Debian's sources (scripts/windows-dependencies); nothing is looked up
# elsewhere than there and in MinGW's own folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELOR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELOR_MINGW_TRIPLET}-windres)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELOR_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH ${VELOR_WINDOWS_DEPS} /usr/${VELOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# JUCE is this machine's package of module sources and build tools (juceaide), found where it is.
file(GLOB VELOR_JUCE_CONFIG /usr/lib/*-linux-gnu/cmake/JUCE-*/JUCEConfig.cmake)
if(VELOR_JUCE_CONFIG)
    list(GET VELOR_JUCE_CONFIG 0 VELOR_JUCE_CONFIG)
    get_filename_component(JUCE_DIR "${VELOR_JUCE_CONFIG}" DIRECTORY)
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${VELOR_WINDOWS_DEPS}/lib/pkgconfig:/usr/${VELOR_MINGW_TRIPLET}/lib/pkgconfig")

# GCC for 64-bit Windows keeps the stack aligned to 16 bytes only, yet spills AVX and AVX-512
# registers to it with aligned moves, which fault once a frame lands off a 32- or 64-byte boundary.
# The assembler's unaligned moves are as fast on aligned data and never fault.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
