# Writes the operator's guide, docs/guide.md, as a plain text file.
#   cmake -DSOURCE=docs/guide.md -DSORTIE=LISEZMOI.txt [-DWINDOWS=ON] -P guide.cmake
# The text is read as it is, without the marks of Markdown: pictures
# (lines "![...](...)" and the blank line after each) are left out, a title
# "# T" or "## T" is underlined with "=" or "-", and "**" and back-quotes
# go. WINDOWS=ON writes CR LF line ends and a UTF-8 byte order mark, so that
# Notepad shows the accents and the lines right on every Windows.
file(READ "${SOURCE}" guide)

# Line by line; a ";" would split CMake's list, so it travels as a mark.
string(REPLACE ";" "<pv>" guide "${guide}")
string(REPLACE "\n" ";" lignes "${guide}")
set(sortie "")
set(apres_image OFF)
foreach(ligne IN LISTS lignes)
  if(ligne MATCHES "^!\\[.*\\]\\(.*\\)$")
    set(apres_image ON)
    continue()
  endif()
  if(apres_image AND ligne STREQUAL "")
    set(apres_image OFF)
    continue()
  endif()
  set(apres_image OFF)
  string(REPLACE "**" "" ligne "${ligne}")
  string(REPLACE "`" "" ligne "${ligne}")
  if(ligne MATCHES "^(##?) (.*)$")
    set(titre "${CMAKE_MATCH_2}")
    set(trait "=")
    if(CMAKE_MATCH_1 STREQUAL "##")
      set(trait "-")
    endif()
    # As long as the title in characters: UTF-8 continuation bytes (0x80
    # to 0xBF) do not count.
    string(HEX "${titre}" hex)
    string(REGEX REPLACE "(..)" "\\1;" octets "${hex}")
    set(n 0)
    foreach(octet IN LISTS octets)
      if(NOT octet STREQUAL "" AND NOT octet MATCHES "^[89ab].$")
        math(EXPR n "${n} + 1")
      endif()
    endforeach()
    string(REPEAT "${trait}" ${n} souligne)
    string(APPEND sortie "${titre}\n${souligne}\n")
  else()
    string(APPEND sortie "${ligne}\n")
  endif()
endforeach()
string(REPLACE "<pv>" ";" guide "${sortie}")
string(STRIP "${guide}" guide)
set(guide "${guide}\n")
if(WINDOWS)
  string(REPLACE "\n" "\r\n" guide "${guide}")
  string(ASCII 239 187 191 bom)
  set(guide "${bom}${guide}")
endif()
file(WRITE "${SORTIE}" "${guide}")
