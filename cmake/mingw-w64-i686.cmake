# 32-bit Windows, the program's own platform. Its programs run under wine's
# 32-bit loader, where the kernel runs 32-bit programs (tools/test-all
# probes it).
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
