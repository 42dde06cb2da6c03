# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints what a spreadsheet reader sees in an .xlsx file, for the workbook tests.

usage: read_xlsx.py FILE CELL...

The first line is the list of sheet names, the second the used size of the first sheet as
[rows, columns]; then one line per CELL given: its address, data type, value, bold, italic, font
colour, fill pattern, fill colour and comment, as a JSON array.
"""
import json
import sys

import openpyxl


def colour(c):
    """An ARGB text for a plain colour, else its kind and value ("theme:1")."""
    if c is None:
        return None
    return c.rgb if c.type == "rgb" else "%s:%s" % (c.type, c.value)


def main():
    path, cells = sys.argv[1], sys.argv[2:]
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    print(json.dumps(book.sheetnames, ensure_ascii=False))
    print(json.dumps([sheet.max_row, sheet.max_column]))
    for address in cells:
        c = sheet[address]
        comment = c.comment.text if c.comment is not None else None
        facts = [address, c.data_type, c.value, bool(c.font.b), bool(c.font.i),
                 colour(c.font.color), c.fill.fill_type, colour(c.fill.fgColor), comment]
        print(json.dumps(facts, ensure_ascii=False))


if __name__ == "__main__":
    main()
