#!/usr/bin/env python3
"""Prints the table cells of a flat OpenDocument file (.fodt from Writer, .fods
from Calc), a row a line, cells separated by " | ", each cell's text followed
by "*" when it is bold (its own style, a paragraph's or a span's says so).
   odfcells.py FILE"""
import sys
import xml.etree.ElementTree as ET

NS = {
    'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
    'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0',
    'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
    'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
}


def attribute(prefix, name):
    return '{%s}%s' % (NS[prefix], name)


def bold_styles(root):
    bold = set()
    for style in root.iter(attribute('style', 'style')):
        for properties in style:
            if properties.get(attribute('fo', 'font-weight')) in ('bold', '700'):
                bold.add(style.get(attribute('style', 'name')))
    return bold


def main(path):
    root = ET.parse(path).getroot()
    bold = bold_styles(root)
    style_names = (attribute('table', 'style-name'), attribute('text', 'style-name'))
    for row in root.iter(attribute('table', 'table-row')):
        cells = []
        for cell in row.iter(attribute('table', 'table-cell')):
            text = ' '.join(''.join(p.itertext()).strip() for p in cell.iter(attribute('text', 'p')))
            if not text:
                continue
            is_bold = any(element.get(name) in bold for element in cell.iter() for name in style_names)
            cells.append(text + ('*' if is_bold else ''))
        if cells:
            print(' | '.join(cells))


if __name__ == '__main__':
    main(sys.argv[1])
