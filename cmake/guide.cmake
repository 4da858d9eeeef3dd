# Writes the operator's guide as a plain text file, from the one text kept in
# README.md between the lines "<!-- guide -->" and "<!-- /guide -->".
# Pictures (lines "![...](...)") are left out: a text file cannot show them.
#   cmake -DSOURCE=README.md -DSORTIE=LISEZMOI.txt [-DWINDOWS=ON] -P guide.cmake
# WINDOWS=ON writes CR LF line ends and a UTF-8 byte order mark, so that
# Notepad shows the accents and the lines right on every Windows.
file(READ "${SOURCE}" texte)
set(ouverture "<!-- guide -->\n")
string(FIND "${texte}" "${ouverture}" debut)
string(FIND "${texte}" "<!-- /guide -->" fin)
if(debut LESS 0 OR fin LESS debut)
  message(FATAL_ERROR "${SOURCE}: no guide between <!-- guide --> and <!-- /guide -->")
endif()
string(LENGTH "${ouverture}" longueur)
math(EXPR debut "${debut} + ${longueur}")
math(EXPR longueur "${fin} - ${debut}")
string(SUBSTRING "${texte}" ${debut} ${longueur} guide)
string(REGEX REPLACE "(^|\n)!\\[[^\n]*\\]\\([^\n]*\\)\n(\n)?" "\\1" guide "${guide}")
string(STRIP "${guide}" guide)
set(guide "${guide}\n")
if(WINDOWS)
  string(REPLACE "\n" "\r\n" guide "${guide}")
  string(ASCII 239 187 191 bom)
  set(guide "${bom}${guide}")
endif()
file(WRITE "${SORTIE}" "${guide}")
