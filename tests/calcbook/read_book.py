#!/usr/bin/env python3
"""Reads a calculation book with openpyxl and prints what a test compares, as JSON."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book["Sheet1"]
cells, formats = {}, {}
for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=20):
    for cell in row:
        if cell.value is not None:
            cells[cell.coordinate] = cell.value
            formats[cell.coordinate] = cell.number_format
# Older openpyxl gives a list of ranges, newer ones a text with the sheet name.
area = sheet.print_area
if isinstance(area, (list, tuple)):
    area = ",".join(area)
area = str(area).split("!")[-1]
print(json.dumps({
    "sheets": book.sheetnames,
    "max_row": sheet.max_row,
    "max_column": sheet.max_column,
    "cells": cells,
    "formats": formats,
    "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
    "print_area": area,
    "print_title_rows": sheet.print_title_rows,
    "orientation": sheet.page_setup.orientation,
    "paper": sheet.page_setup.paperSize,
    "fit_to_page": sheet.sheet_properties.pageSetUpPr.fitToPage,
    "row13_height": sheet.row_dimensions[13].height,
    "width_N": sheet.column_dimensions["N"].width,
    "title_font": [sheet["A1"].font.name, sheet["A1"].font.b, sheet["A1"].font.sz],
    "title": book.properties.title,
}, ensure_ascii=False))
