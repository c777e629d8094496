#!/usr/bin/env bash
# Builds the Windows form of the installer package with makensis on
# placeholder programs, for both editions, and checks what the compiler saw:
# a Windows program comes out, the pages in their order, the edition's names,
# each language's own texts of the package's pages, Next bound to the terms
# box, and the package's own art inside the program (no Windows here runs it).
#   nsis_script_builds.sh MAKENSIS SCRIPT
set -euo pipefail
makensis=$1 script=$2
art=$(cd "$(dirname "$script")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
printf 'MZ placeholder main program' >"$work/NoluMoxle.exe"
printf 'MZ placeholder uninstaller' >"$work/uninstall.exe"

# build NAME EDITION [makensis options...]: compiles into $work/NAME.exe, its verbose log in $work/NAME.log.
build() {
  local name=$1 edition=$2
  shift 2
  "$makensis" -V4 "$@" -DPAYLOAD_DIR="$work" -DVERSION=1.0.4 -DEDITION="$edition" \
    -DOUTFILE="$work/$name.exe" "$script" >"$work/$name.log" 2>&1 ||
    fail "makensis ($name): $(tail -n 20 "$work/$name.log")"
  [ "$(head -c 2 "$work/$name.exe")" = MZ ] || fail "makensis made no Windows program ($name)"
}
# The version block holds only its four keys, so the compiler's note on the missing copyright is the one warning.
only_expected_warnings() {
  local others
  others=$(grep '^warning [0-9]*:' "$work/$1.log" | grep -v '^warning 9100:' || true)
  [ -z "$others" ] || fail "warnings ($1): $others"
}
# lang_string LOG NAME ID: the text of a language string as the compiler read it.
lang_string() { sed -n "s/^LangString: \"$2\" $3 \"\(.*\)\"$/\1/p" "$1"; }

expected_pages='!insertmacro: MUI_PAGE_WELCOME
Page: custom (creator:TermsPage) (leave:TermsPageLeave)
Page: custom (creator:ExistingPage) (leave:ExistingPageLeave)
!insertmacro: MUI_PAGE_DIRECTORY
!insertmacro: MUI_PAGE_STARTMENU
!insertmacro: MUI_PAGE_INSTFILES
!insertmacro: MUI_PAGE_FINISH'

for edition in global cn; do
  build "$edition" "$edition"
  log="$work/$edition.log"
  only_expected_warnings "$edition"
  pages=$(grep -E '^(!insertmacro: MUI_PAGE_[A-Z]+|Page: .*)$' "$log")
  [ "$pages" = "$expected_pages" ] || fail "pages ($edition):"$'\n'"$pages"
  case $edition in
    global) key=NoluMoxleGlobal identifier=com.fendral.nolumoxle.global
      ids="1033 1028 1041 1042 1036 1031 1034 1046 1054" codes="en zh-Hant ja ko fr de es pt-BR th" ;;
    cn) key=NoluMoxle identifier=com.fendral.nolumoxle.cn ids=2052 codes=zh-Hans ;;
  esac
  grep -qxF "WriteRegStr: HKCU\\Software\\fendral\\$key\\=\$INSTDIR" "$log" || fail "no install-folder key $key"
  grep -qxF "WriteRegStr: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key\\DisplayName=Nolu Moxle" \
    "$log" || fail "no uninstall entry $key"
  grep -qxF "WriteRegStr: HKCU\\Software\\Classes\\nolu-buddy\\=URL:$identifier protocol" "$log" ||
    fail "the scheme does not name $identifier"
  ! grep -q "NoluMoxleGlobal\\\\\|nolumoxle\\.global" "$log" || [ "$edition" = global ] ||
    fail "the domestic package names the global edition"
  set -- $ids
  languages=$#
  grep -qE "^Install: .*, $languages language tables? " "$log" || fail "not $languages language tables ($edition)"

  # Every language defines every text of the package's own pages, in its own words.
  names=$(sed -n 's/^LangString: "\([A-Za-z]*\)" '"$1"' .*/\1/p' "$log" | sort)
  [ -n "$names" ] || fail "no texts of the package's own pages ($edition)"
  for id in $ids; do
    [ "$(sed -n 's/^LangString: "\([A-Za-z]*\)" '"$id"' .*/\1/p' "$log" | sort)" = "$names" ] ||
      fail "language $id lacks texts of the package's pages"
  done
  for name in TermsAgree TermsRequired ExistingSubtitle UnableToUninstall WebViewFailed; do
    distinct=$(for id in $ids; do lang_string "$log" "$name" "$id"; done | sort -u | wc -l)
    [ "$distinct" -eq "$languages" ] || fail "$name is not each language's own ($edition)"
  done
  set -- $codes
  for id in $ids; do
    [ "$(lang_string "$log" TermsLanguage "$id")" = "$1" ] || fail "language $id opens the terms in $1's stead"
    shift
  done

  # Next follows the terms box: set when the page is made and on every click.
  sed -n '/^Function: "UpdateTermsNext"$/,/^FunctionEnd$/p' "$log" | grep -qxF 'EnableWindow: handle=$0 enable=$TermsAccepted' ||
    fail "Next is not bound to the terms box"
  for function in TermsPage TermsBoxClicked; do
    sed -n "/^Function: \"$function\"\$/,/^FunctionEnd\$/p" "$log" | grep -qxF 'Call "UpdateTermsNext"' ||
      fail "$function leaves Next as it was"
  done
  # The package's own art, not the compiler's stock pictures.
  grep -qxF "!define: \"MUI_ICON\"=\"$art/\\installer.ico\"" "$log" || fail "not the package's icon"
  grep -qxF "!define: \"MUI_WELCOMEFINISHPAGE_BITMAP\"=\"$art/\\modern-wizard.bmp\"" "$log" ||
    fail "not the package's wizard bitmap"
  echo "ok: $edition: $(stat -c %s "$work/$edition.exe") bytes, $languages language(s)"
done

# The English texts are the terms page's and the messages' as specified.
log="$work/global.log"
while IFS='|' read -r name text; do
  [ "$(lang_string "$log" "$name" 1033)" = "$text" ] || fail "$name in English: $(lang_string "$log" "$name" 1033)"
done <<'TEXTS'
TermsTitle|Terms of Service
TermsSubtitle|Please agree to the terms to continue.
TermsAgree|I have read and agree to the Terms of Service and Privacy Policy
TermsLink|Terms of Service
PrivacyLink|Privacy Policy
TermsRequired|Please agree to the Terms of Service and Privacy Policy to continue.
UnableToUninstall|Unable to uninstall!
DesktopShortcut|Create desktop shortcut
WebViewFailed|Failed to install WebView2! The app can't run without it. Try restarting the installer.
TEXTS

# The art's bytes are in the program: the icon's images among its resources,
# the wizard bitmap among the data (built once more without compression to see it).
build raw global -X"SetCompressor /FINAL zlib" -X"SetCompress off"
perl -e '
  sub slurp { open my $f, "<:raw", $_[0] or die "$_[0]: $!"; local $/; <$f> }
  my ($bitmap, $icon, $program) = map { slurp($_) } @ARGV;
  index($program, substr($bitmap, 14)) >= 0 or die "the wizard bitmap is not in the package\n";
  my $count = unpack("x4 v", $icon);
  for my $k (0 .. $count - 1) {
    my ($width, $size, $offset) = unpack("C x7 V V", substr($icon, 6 + 16 * $k, 16));
    index($program, substr($icon, $offset, $size)) >= 0 or die "the ${width} px icon is not in the package\n";
  }' "$art/modern-wizard.bmp" "$art/installer.ico" "$work/raw.exe" || fail "the package's art is missing"
echo "ok: the package's own art is inside"
