# 32-bit Linux programs from the host's compilers (-m32; for GCC Debian's
# gcc-multilib and g++-multilib): the native builds with the product's 32-bit
# size_t. Libraries of the host come from its i386 architecture
# (/usr/lib/i386-linux-gnu), where pkg-config looks too, so that no 64-bit
# library is ever linked.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
