# 32-bit Windows, the program's own platform. Built only: this machine's
# kernel cannot run 32-bit programs.
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
