# Shared by the mingw-w64 toolchain files; MINGW_TRIPLET names the target.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix compilers carry std::thread and std::mutex, which GoogleTest needs.
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Link the C++ and GCC run times statically: a Windows user has no
# libstdc++, libgcc or winpthread DLL. No time stamp in the PE headers, so
# rebuilding the same sources gives the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# Build paths must not leak into the binaries either.
get_filename_component(_marquell_source_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=${_marquell_source_root}=.")
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${_marquell_source_root}=.")

# Test programs run under Wine; tools/wine-sandbox gives them a prefix of
# their own, so no test ever sees the user's own registry.
set(CMAKE_CROSSCOMPILING_EMULATOR "${_marquell_source_root}/tools/wine-sandbox")
