#!/bin/sh
# Rebuilds the display-text fixtures: workbooks written by openpyxl and by
# LibreOffice, and the "as shown" CSV export LibreOffice makes of each sheet.
# Needs python3-openpyxl and libreoffice-calc-nogui (developer tools only).
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work"
lo() { soffice -env:UserInstallation="file://$work/profile" --headless "$@" >/dev/null 2>&1; }

/usr/bin/python3 make_workbooks.py "$work"
cp "$work/py_formats.xlsx" "$work/py_1904.xlsx" .
# LibreOffice's own writer: resave the openpyxl books (formulas get results).
mkdir -p "$work/lo"
cp "$work/py_formats.xlsx" "$work/lo/lo_formats.xlsx"
cp "$work/src_formulas.xlsx" "$work/lo/lo_formulas.xlsx"
lo --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir . "$work/lo/lo_formats.xlsx" "$work/lo/lo_formulas.xlsx"

# CSV, UTF-8, comma, double quotes, cell contents as shown, every sheet
# (one file per sheet: <book>-<sheet>.csv).
rm -f csv/*.csv
mkdir -p csv
lo --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1' \
  --outdir csv py_formats.xlsx py_1904.xlsx lo_formats.xlsx lo_formulas.xlsx
ls csv
