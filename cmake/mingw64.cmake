# Cross toolchain: Windows x86-64 with mingw-w64 (posix threads); programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)

# GNU windres mangles UTF-8 string tables; LLVM's reads them as code page 65001. Without a
# preprocessor, so that no C compiler for the host is needed: the .rc files use no directives.
find_program(LLVM_WINDRES NAMES llvm-windres llvm-windres-16 llvm-windres-15 llvm-windres-14
             PATHS /usr/lib/llvm-16/bin /usr/lib/llvm-15/bin /usr/lib/llvm-14/bin REQUIRED)
set(CMAKE_RC_COMPILER ${LLVM_WINDRES})
set(CMAKE_RC_FLAGS "--no-preprocess --codepage=65001")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
