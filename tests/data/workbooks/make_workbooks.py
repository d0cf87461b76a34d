#!/usr/bin/python3
"""Writes the source workbooks of the display-text fixtures with openpyxl.

py_formats.xlsx and py_1904.xlsx are compared as openpyxl wrote them;
src_formulas.xlsx only feeds LibreOffice, which computes and stores the
formula results when it saves lo_formulas.xlsx (openpyxl stores none).
"""
import datetime
import sys

from openpyxl import Workbook
from openpyxl.utils.datetime import CALENDAR_MAC_1904

out = sys.argv[1]

# Dates and times use values with whole seconds that binary fractions hold
# exactly, and dates after 1900-02-28: LibreOffice truncates clock seconds
# where other spreadsheets round, and counts the first 60 days of the 1900
# system differently.
VALUES = [1234.5678, -0.5, 0, 45292.75, 0.000123, 12]
DATE_VALUES = [45292.75, 61, 36525.5, 45350.0625, 2958465.03125]
TIME_VALUES = [0, 0.5, -0.5, 1.0625, 0.03125, 2.75]
CODES = [
    "0", "0.00", "#,##0", "#,##0.00", "#,##0.000,", "0%", "0.00%", "0.00E+00", "##0.0E+0",
    "# ?/?", "# ??/??", "?/8", "0.0;(0.0);\"zero\"", "[Red]0.00;[Blue]-0.00", "\"$\"#,##0.00",
    "#,##0 \"units\"", "\\#0", "[>=1000]\"big\";[<0]\"neg\";0.0", "000-000", "0.0#", "#.##",
    "[$€-407]#,##0.00", "General;(General)",
]
DATE_CODES = [
    "yyyy-mm-dd", "m/d/yy", "d-mmm-yy", "dddd, mmmm d, yyyy", "mmm yyyy", "mmmmm dd", "yyyy-mm-dd hh:mm",
    "[$-409]mmmm d, yyyy;@", "m/d/yyyy h:mm AM/PM", "ddd d mmm yy",
]
TIME_CODES = ["h:mm", "hh:mm:ss", "h:mm AM/PM", "h:mm:ss a/p", "[h]:mm:ss", "[mm]:ss", "[ss]", "mm:ss.0", "[h]:mm"]

wb = Workbook()
ws = wb.active
ws.title = "Formats"

def table(sheet, codes, values):
    sheet.append(["Code"] + ["V%d" % i for i in range(len(values))])
    for code in codes:
        sheet.append([code] + values)
        for cell in sheet[sheet.max_row][1:]:
            cell.number_format = code


table(ws, CODES, VALUES)
table(wb.create_sheet("Dates"), DATE_CODES, DATE_VALUES)
table(wb.create_sheet("Times"), TIME_CODES, TIME_VALUES)

general = wb.create_sheet("General")
general.append(["General", "Label"])
for v in [1, -1.5, 0.1, 123456.789, 1 / 3, 2 / 3, 1e-7, 1.23e15, 98765.4321, -0.000321, 1e16, 1.5e17,
          1e20, 1e-11, 1.5e-10, 2.5e-5, 123456789012345678]:
    general.append([v, "n"])

text = wb.create_sheet("Text")
text.append(["Plain", "At", "Literal", "Four", "Bool"])
text.append(["hello", "world", "Ann", "x", True])
text.append(["", "1,5", "Bob", "y", False])
text["B2"].number_format = "@"
text["B3"].number_format = "@"
text["C2"].number_format = '"Name: "@'
text["C3"].number_format = '"Name: "@'
text["D2"].number_format = '0;-0;0;"<"@">"'
text["D3"].number_format = '0;-0;0;"<"@">"'
wb.save(out + "/py_formats.xlsx")

mac = Workbook()
mac.epoch = CALENDAR_MAC_1904
ws = mac.active
ws.title = "Dates1904"
ws.append(["Date", "Time"])
for d in [datetime.datetime(2024, 1, 1, 6, 30), datetime.datetime(1904, 1, 2), datetime.datetime(2000, 2, 29, 23, 59, 59)]:
    ws.append([d, d])
    ws.cell(ws.max_row, 1).number_format = "yyyy-mm-dd"
    ws.cell(ws.max_row, 2).number_format = "m/d/yyyy h:mm:ss"
mac.save(out + "/py_1904.xlsx")

src = Workbook()
ws = src.active
ws.title = "Formulas"
ws.append(["A", "B", "Sum", "Text", "Error", "Flag"])
ws.append([2, 3, "=A2+B2", '=A2&"x"', "=1/0", "=A2>B2"])
ws.append([0.5, 0.25, "=A3*B3", '=TEXT(A3,"0.0")', "=NA()", "=A3>B3"])
ws["C3"].number_format = "0.000%"
ws.append([])
ws.append([1, "", "=A5", "", "", ""])
src.save(out + "/src_formulas.xlsx")
