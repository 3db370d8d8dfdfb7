#!/usr/bin/python3
"""Builds resources/dvhebrew.ttf, the program's Hebrew font, from Culmus's
Frank Ruehl CLM Medium (Debian package culmus).

The result is a symbol-encoded TrueType font of family "dvhebrew": byte b of a
Hebrew line selects the glyph at 0xF000 + b. Bytes 0x60 to 0x7A are the 27
Hebrew letters in Unicode order (alef ... tav, finals before their letters),
as in the Israeli 7-bit code; the other printable ASCII bytes keep their ASCII
glyphs. The build is reproducible: the same source font gives the same bytes.

usage: tools/build_hebrew_font.py [SOURCE.ttf] [OUTPUT.ttf]
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

SOURCE = "/usr/share/fonts/truetype/culmus/FrankRuehlCLM-Medium.ttf"
OUTPUT = "resources/dvhebrew.ttf"
FAMILY = "dvhebrew"
# A fixed date (2026-01-01) keeps the build reproducible; seconds since 1904.
TIMESTAMP = 3850329600


def byte_to_unicode(b):
    """The character that byte b of a Hebrew line stands for."""
    if 0x60 <= b <= 0x7A:
        return 0x05D0 + (b - 0x60)
    return b


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else OUTPUT
    font = TTFont(source, recalcTimestamp=False)
    cmap = font.getBestCmap()
    codes = [b for b in range(0x20, 0x7F) if byte_to_unicode(b) in cmap]
    missing = [b for b in range(0x20, 0x7F) if b not in codes]
    if missing:
        sys.exit("build_hebrew_font: the source font lacks bytes %s" % missing)

    options = subset.Options()
    options.layout_features = []
    options.name_IDs = [0]
    options.notdef_outline = True
    options.recalc_timestamp = False
    options.hinting = True
    options.drop_tables += ["GDEF", "GPOS", "GSUB", "FFTM", "DSIG", "gasp"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[byte_to_unicode(b) for b in codes])
    subsetter.subset(font)

    glyph_of = font.getBestCmap()
    table = cmap_format_4(4)
    table.platformID, table.platEncID, table.language = 3, 0, 0
    table.cmap = {0xF000 + b: glyph_of[byte_to_unicode(b)] for b in codes}
    for b in range(0x7F, 0x100):
        table.cmap[0xF000 + b] = ".notdef"
    font["cmap"] = newTable("cmap")
    font["cmap"].tableVersion = 0
    font["cmap"].tables = [table]

    copyright_notice = font["name"].getDebugName(0)
    names = font["name"]
    names.names = []
    records = {
        0: copyright_notice + " Modified for Dovrelin (renamed, re-encoded, subset).",
        1: FAMILY,
        2: "Regular",
        3: FAMILY + " Regular",
        4: FAMILY,
        5: "Version 1.0",
        6: FAMILY,
    }
    for name_id, text in records.items():
        names.setName(text, name_id, 3, 0, 0x409)  # Windows, symbol encoding
        names.setName(text, name_id, 1, 0, 0)      # Macintosh, Roman

    os2 = font["OS/2"]
    os2.usWeightClass = 400
    os2.fsSelection = 0x40  # regular
    os2.usFirstCharIndex = 0xF020
    os2.usLastCharIndex = 0xF0FF
    os2.ulUnicodeRange1 = os2.ulUnicodeRange2 = os2.ulUnicodeRange3 = os2.ulUnicodeRange4 = 0
    if os2.version >= 1:
        os2.ulCodePageRange1 = 1 << 31  # symbol character set
        os2.ulCodePageRange2 = 0
    font["head"].macStyle = 0
    font["head"].created = font["head"].modified = TIMESTAMP
    font["post"].formatType = 3.0  # no glyph names: nothing needs them

    font.save(output, reorderTables=True)


if __name__ == "__main__":
    main()
