# Wine for the tests; source it with the Windows build folder as its argument. A Wine prefix of
# the build folder's own (made on the first run, which takes a while), quiet, with no offer to
# install Mono or Gecko.
wine_build=${1:?usage: source wine_env.sh <Windows build folder>}
export WINEPREFIX="$wine_build/wine"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$WINE" ] || { echo "Wine is not installed (Debian's wine64)" >&2; return 1; }
export WINE WINESERVER

# Wine's fonts set like Windows': Wine brings MS Sans Serif and Small Fonts of its own, and takes
# Arial and Arial Narrow from their metric twins, Debian's Liberation fonts; text is smoothed
# with ClearType, as Windows does by default (Wine's own default draws some stems of 11-pixel
# Arial in grey too light to see). Once per prefix.
if [ ! -f "$WINEPREFIX/.fonts-like-windows-2" ]; then
  for face in "Arial=Liberation Sans" "Arial Narrow=Liberation Sans Narrow"; do
    "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${face%%=*}" /t REG_SZ /d "${face#*=}" /f \
      >/dev/null 2>&1
  done
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v FontSmoothing /t REG_SZ /d 2 /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v FontSmoothingType /t REG_DWORD /d 2 /f >/dev/null 2>&1
  "$WINESERVER" -w
  touch "$WINEPREFIX/.fonts-like-windows-2"
fi
