#pragma once
// Numbers of the enhanced metafile format: record types, stock objects, modes
// and flags as the records carry them. Shared by the player and by the test
// writer that builds pictures record by record.

#include <cstdint>

namespace platform::emf {

enum RecordType : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_LINETO = 54,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_EXTCREATEPEN = 95,
};

// " EMF" as the header's signature word reads.
constexpr uint32_t kSignature = 0x464D4520;
// The header record up to and including the reference device's size in millimetres.
constexpr uint32_t kMinHeaderSize = 88;

// Object handles with this bit set name stock objects.
constexpr uint32_t kStockObject = 0x80000000;
enum StockObject : uint32_t {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17,
};

enum MapMode : uint32_t {
    MM_TEXT = 1,
    MM_LOMETRIC = 2,
    MM_HIMETRIC = 3,
    MM_LOENGLISH = 4,
    MM_HIENGLISH = 5,
    MM_TWIPS = 6,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8,
};

enum BkMode : uint32_t {
    BK_TRANSPARENT = 1,
    BK_OPAQUE = 2,
};

enum WorldTransformMode : uint32_t {
    MWT_IDENTITY = 1,
    MWT_LEFTMULTIPLY = 2,
    MWT_RIGHTMULTIPLY = 3,
    MWT_SET = 4,
};

enum RegionMode : uint32_t {
    RGN_AND = 1,
    RGN_OR = 2,
    RGN_XOR = 3,
    RGN_DIFF = 4,
    RGN_COPY = 5,
};

// Pen style word: the low nibble is the dash style, then end cap, join and type.
enum PenStyleBits : uint32_t {
    PS_STYLE_MASK = 0x0000000F,
    PS_ENDCAP_MASK = 0x00000F00,
    PS_ENDCAP_SQUARE = 0x00000100,
    PS_ENDCAP_FLAT = 0x00000200,
    PS_JOIN_MASK = 0x0000F000,
    PS_JOIN_BEVEL = 0x00001000,
    PS_JOIN_MITER = 0x00002000,
    PS_TYPE_MASK = 0x000F0000,
    PS_GEOMETRIC = 0x00010000,
};
enum PenDash : uint32_t {
    DASH_SOLID = 0,
    DASH_DASH = 1,
    DASH_DOT = 2,
    DASH_DASHDOT = 3,
    DASH_DASHDOTDOT = 4,
    DASH_NULL = 5,
    DASH_INSIDEFRAME = 6,
    DASH_USERSTYLE = 7,
    DASH_ALTERNATE = 8,
};

enum BrushStyle : uint32_t {
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HATCHED = 2,
};
enum HatchStyle : uint32_t {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

// ExtTextOut options.
enum TextOutOption : uint32_t {
    ETO_OPAQUE = 0x0002,
    ETO_CLIPPED = 0x0004,
    ETO_GLYPH_INDEX = 0x0010,
    ETO_PDY = 0x2000,
};
// Text alignment bits beyond the ones the canvas names.
constexpr uint32_t TA_UPDATECP = 1;

// Ternary raster operations by their index byte (bits 16..23 of the code).
enum Rop3 : uint32_t {
    ROP3_BLACKNESS = 0x00,
    ROP3_NOTSRCERASE = 0x11,
    ROP3_NOTSRCCOPY = 0x33,
    ROP3_SRCERASE = 0x44,
    ROP3_DSTINVERT = 0x55,
    ROP3_PATINVERT = 0x5A,
    ROP3_SRCINVERT = 0x66,
    ROP3_SRCAND = 0x88,
    ROP3_MERGEPAINT = 0xBB,
    ROP3_SRCCOPY = 0xCC,
    ROP3_SRCPAINT = 0xEE,
    ROP3_PATCOPY = 0xF0,
    ROP3_WHITENESS = 0xFF,
};

// Colour table of a device-independent bitmap: RGB entries or palette indices.
constexpr uint32_t DIB_RGB_COLORS = 0;

}
