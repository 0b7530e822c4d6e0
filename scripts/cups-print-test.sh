#!/usr/bin/env bash
# Prints two cards through a real CUPS queue and checks what comes out.
#
#   scripts/cups-print-test.sh [VELKARION_CLI]
#
# Starts a private cupsd (its own configuration, spool and socket under a
# temporary directory; no network), adds the cups-pdf queue VelkPDF writing
# into that directory, prints records 1 and 2 of the default card with
# `velkarion-cli print --printer VelkPDF` (one card per page: two jobs), waits
# for cups-pdf's two PDF files and checks their content: pages, ink, and the
# serial barcodes when zbarimg reads any (cups-pdf re-renders through
# Ghostscript and may put the card on A4, so no text is compared). cupsd is
# stopped by its process id and everything made is removed on exit.
#
# Needs root (cups-pdf only runs as root) and the packages cups,
# printer-driver-cups-pdf, poppler-utils and zbar-tools. Exit status 0
# passed, 1 failed, 77 skipped: only when cupsd cannot run here.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/apps/velkarion-cli/velkarion-cli}
queue=VelkPDF
card="Velkarion Lite Default"
timeout_s=${CUPS_TEST_TIMEOUT:-120}

work=""
cupsd_pid=""
instance_conf=""
created_out=""
pdfs=()

say() { echo "cups-print-test: $*" >&2; }
skip() { say "SKIP: $*"; exit 77; }
fail() {
  say "FAIL: $*"
  if [[ -n $work && -f $work/log/error_log ]]; then
    say "last lines of cupsd's error log:"
    grep -E '^[EW] |\[Job' "$work/log/error_log" | tail -n 30 >&2 || true
  fi
  exit 1
}

cleanup() {
  set +e
  if [[ -n $cupsd_pid ]]; then
    kill -TERM "$cupsd_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  [[ -n $instance_conf ]] && rm -f "$instance_conf"
  # With the system instance the PDFs land outside the work directory.
  if [[ -z $instance_conf ]]; then
    for pdf in "${pdfs[@]:-}"; do [[ -n $pdf ]] && rm -f "$pdf"; done
    [[ -n $created_out ]] && rmdir "$created_out" 2>/dev/null
  fi
  [[ -n $work ]] && rm -rf "$work"
}
trap cleanup EXIT

[[ -x $cli ]] || fail "velkarion-cli not found at $cli (build it first, or pass its path)"
[[ $(id -u) -eq 0 ]] || skip "needs root: the cups-pdf backend only runs as root"
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
[[ -x $cupsd ]] || skip "cupsd is not installed (package cups; scripts/install-deps.sh)"
for tool in lpadmin lpstat pdfinfo pdftoppm od awk; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"
done
backend=/usr/lib/cups/backend/cups-pdf
[[ -x $backend ]] || fail "the cups-pdf backend is missing (package printer-driver-cups-pdf)"

work=$(mktemp -d /tmp/velk-cups.XXXXXX)
chmod 755 "$work"
mkdir -p "$work"/{log,cache,state,spool/tmp,out,home,raster}
chmod 1777 "$work/spool/tmp"

cat >"$work/cups-files.conf" <<EOF
ServerRoot $work
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
SystemGroup root
EOF
cat >"$work/cupsd.conf" <<EOF
LogLevel info
Listen $work/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

export CUPS_SERVER=$work/cups.sock
"$cupsd" -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
for _ in $(seq 100); do
  [[ -S $work/cups.sock ]] && lpstat -r >/dev/null 2>&1 && break
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  reason=$(cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null | tail -n 5)
  skip "cupsd cannot start in this environment: ${reason:-no scheduler on $work/cups.sock}"
fi
say "cupsd $cupsd_pid on $CUPS_SERVER"

# cups-pdf reads /etc/cups/cups-pdf-NAME.conf for the device cups-pdf:/NAME:
# a private instance that writes into the work directory. Where that file
# cannot be made, the system instance's Out directory is watched instead.
instance=velk$$
out=$work/out
if printf 'Out %s\nAnonDirName %s\nSpool %s\nGrp root\nLabel 0\n' \
     "$out" "$out" "$work/cups-pdf-spool" >"/etc/cups/cups-pdf-$instance.conf" 2>/dev/null; then
  instance_conf=/etc/cups/cups-pdf-$instance.conf
  uri=cups-pdf:/$instance
else
  uri=cups-pdf:/
  sysout=$(awk '$1 == "Out" {print $2}' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
  out=${sysout:-\${HOME\}/PDF}
  out=${out//\$\{HOME\}/$HOME}
  [[ -d $out ]] || created_out=$out
  mkdir -p "$out"
  say "cups-pdf uses its system configuration; watching $out"
fi
ls "$out"/*.pdf >"$work/before" 2>/dev/null || true

model=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF_opt\.ppd/ {print $1; exit}')
if [[ -n $model ]]; then
  lpadmin -p "$queue" -v "$uri" -m "$model" -E 2>"$work/log/lpadmin" || fail "lpadmin: $(cat "$work/log/lpadmin")"
else
  ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || true)
  [[ -n $ppd ]] || fail "no CUPS-PDF driver in lpinfo -m nor /usr/share/ppd/cups-pdf"
  lpadmin -p "$queue" -v "$uri" -P "$ppd" -E 2>"$work/log/lpadmin" || fail "lpadmin: $(cat "$work/log/lpadmin")"
fi
lpstat -p "$queue" >/dev/null || fail "queue $queue was not made"

# Two records of the default card, printed one card per page: two jobs.
home=$work/home
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
for name in Alpha Beta; do
  "$cli" --home "$home" save "$card" --set "Name=$name" >/dev/null || fail "velkarion-cli save failed"
done
"$cli" --home "$home" print "$card" --serials 1-2 --printer "$queue" --layout 0,0,0,0,0,0,0,0 \
  2>"$work/log/print" || fail "velkarion-cli print failed: $(cat "$work/log/print")"

# cups-pdf's files appear when their jobs are done.
new_pdfs() { comm -13 "$work/before" <(ls "$out"/*.pdf 2>/dev/null | sort) ; }
sort -o "$work/before" "$work/before"
deadline=$((SECONDS + timeout_s))
while :; do
  mapfile -t pdfs < <(new_pdfs)
  if [[ ${#pdfs[@]} -ge 2 ]] && [[ -z $(lpstat -o "$queue" 2>/dev/null) ]]; then break; fi
  ((SECONDS < deadline)) || fail "cups-pdf wrote ${#pdfs[@]} of 2 files in ${timeout_s}s"
  sleep 0.5
done
[[ ${#pdfs[@]} -eq 2 ]] || fail "expected 2 PDF files from cups-pdf, found ${#pdfs[@]}: ${pdfs[*]}"

# Dark pixels (below half) of page 1 of a PDF at 50 dpi.
ink() {
  local pgm=$work/raster/ink
  pdftoppm -r 50 -gray -f 1 -l 1 -singlefile "$1" "$pgm" 2>/dev/null || return 1
  local header
  header=$(head -n 3 "$pgm.pgm" | wc -c)
  tail -c +$((header + 1)) "$pgm.pgm" | od -An -v -tu1 | awk '{for (i = 1; i <= NF; i++) if ($i < 128) n++} END {print n + 0}'
}

decoded=()
n=0
for pdf in "${pdfs[@]}"; do
  n=$((n + 1))
  pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  [[ ${pages:-0} -ge 1 ]] || fail "$pdf has no pages"
  dark=$(ink "$pdf") || fail "pdftoppm could not draw $pdf"
  ((dark >= 200)) || fail "$pdf shows no card: $dark dark pixels at 50 dpi"
  say "job $n: $(basename "$pdf"): $pages page(s), $(pdfinfo "$pdf" | awk '/^Page size:/ {print $3 "x" $5 " pt"}'), $dark dark pixels"
  if command -v zbarimg >/dev/null; then
    pdftoppm -r 300 -png -f 1 -l 1 -singlefile "$pdf" "$work/raster/code$n" 2>/dev/null
    while read -r code; do [[ -n $code ]] && decoded+=("$code"); done \
      < <(zbarimg -q --raw "$work/raster/code$n.png" 2>/dev/null || true)
  fi
done

# Last: the serial barcodes, checked once zbarimg reads barcodes at all.
if [[ ${#decoded[@]} -eq 0 ]]; then
  say "NOTE: zbarimg decoded no barcode; the barcode check is not enabled"
else
  sorted=$(printf '%s\n' "${decoded[@]}" | sort | tr '\n' ' ')
  [[ $sorted == "00000001 00000002 " ]] || fail "barcodes read: $sorted; expected 00000001 00000002"
  say "barcodes read: $sorted"
fi
say "passed"
