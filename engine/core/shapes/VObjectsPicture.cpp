// Picture shapes: enhanced metafiles, and PNG or JPEG bitmaps, drawn upright
// into the rectangle their box spans.

#include "engine/core/geometry/MPointHandles.h"
#include "engine/core/geometry/MathfuncDraw.h"
#include "engine/core/shapes/VObjectsInternal.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/arith/Arith.h"
#include "platform/emf/EmfPicture.h"
#include "platform/stream/Endian.h"

#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <span>

namespace engine {

namespace {

constexpr uint8_t kPngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
// Chunk lengths above this are not PNG.
constexpr uint32_t kMaxPngChunk = 0x7FFFFFFF;
constexpr size_t kEmfHeaderSize = 88;

// A PNG file's bytes up to and with its end chunk: the signature, then
// chunks of a big-endian length, a type, the data and a CRC. The chunks are
// only framed here; their contents are the decoder's business.
std::vector<uint8_t> readPng(platform::ByteCursor& in)
{
    platform::RecordScope scope(in, "PNG");
    const std::span<const uint8_t> signature = in.view(sizeof kPngSignature, "Signature");
    if (std::memcmp(signature.data(), kPngSignature, sizeof kPngSignature) != 0)
        in.reject("Signature");
    std::vector<uint8_t> bytes(signature.begin(), signature.end());
    for (;;) {
        const std::span<const uint8_t> head = in.view(8, "Chunk");
        platform::ByteCursor fields(head, "PNG chunk");
        const uint32_t length = fields.u32be("Length");
        if (length > kMaxPngChunk || in.remaining() < 4 || length > in.remaining() - 4)
            in.reject("Length");
        const std::span<const uint8_t> rest = in.view(size_t { length } + 4, "Data");
        bytes.insert(bytes.end(), head.begin(), head.end());
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        if (std::memcmp(head.data() + 4, "IEND", 4) == 0)
            return bytes;
    }
}

// The upright rectangle of a picture shape on the screen: centred on C,
// |A.X - C.X| to either side and |B.Y - C.Y| above and below.
TRect pictureRect(TPoint c, TPoint a, TPoint b)
{
    const int32_t d = std::abs(a.X - c.X);
    const int32_t e = std::abs(b.Y - c.Y);
    return { c.X - d, c.Y - e, c.X + d, c.Y + e };
}

// The half width follows A along the horizontal through the vertex, the
// half height B along the vertical.
void limitPictureHandles(tvPoint* v, int16_t id, double x, double y)
{
    if (!v || !v->Handle)
        return;
    const double cx = id == 1 ? x : v->Handle->X;
    const double cy = id == 1 ? y : v->Handle->Y;
    if (v->Controls[0] && v->Controls[0]->Handle)
        v->Controls[0]->Handle->SetLimits(-kHandleLimit, kHandleLimit, cy, cy);
    if (v->Controls[1] && v->Controls[1]->Handle)
        v->Controls[1]->Handle->SetLimits(cx, cx, -kHandleLimit, kHandleLimit);
}

QRect toQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

}

TVMetaPict::TVMetaPict(tskelet* actor)
    : TVBox(actor)
{
}

TVMetaPict::~TVMetaPict() = default;

void TVMetaPict::CreateFromStream(platform::ByteCursor& in)
{
    TVBox::CreateFromStream(in);
    const std::span<const uint8_t> header = in.view(kEmfHeaderSize, "Metafile");
    uint32_t total = 0;
    try {
        total = platform::EmfPicture::declaredSize(header.data(), header.size());
    } catch (const platform::EmfError&) {
        // Only an enhanced metafile tells its own length.
        in.reject("Metafile");
    }
    // The declared size is at least the header's.
    if (total - kEmfHeaderSize > in.remaining())
        in.reject("Metafile.Size");
    const std::span<const uint8_t> records = in.view(total - kEmfHeaderSize, "Metafile");
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), records.begin(), records.end());
    Metafile.reset();
    try {
        Metafile = std::make_unique<platform::EmfPicture>(bytes);
    } catch (const platform::EmfError&) {
        // Kept as read; drawn as its frame.
    }
    MetafileBytes = std::move(bytes);
}

void TVMetaPict::SaveToStream(Stream* stream)
{
    saveBox(stream);
    if (!MetafileBytes.empty())
        stream->WriteBuffer(MetafileBytes.data(), static_cast<int64_t>(MetafileBytes.size()));
}

platform::Canvas* TVBox::beginPictureDraw(tp3d* display)
{
    TDrawState& state = display->State();
    state.PenStyle = Dotted ? platform::PS_DOT : platform::PS_SOLID;
    TPoint c, a, b;
    if (!boxScreenPoints(display, c, a, b) || !display->Canvas) {
        state.ShapeRegion = QRegion();
        return nullptr;
    }
    Bounds = pictureRect(c, a, b);
    return display->Canvas;
}

void TVMetaPict::Draw(tp3d* display)
{
    platform::Canvas* target = beginPictureDraw(display);
    if (!target)
        return;
    platform::Canvas& canvas = *target;
    BoundsWidth = Bounds.Right - Bounds.Left;
    BoundsHeight = Bounds.Bottom - Bounds.Top;
    if (display->State().OutlineXor || !Metafile) {
        FrameRect(canvas, Bounds);
        return;
    }
    if (BoundsWidth > 0 && BoundsHeight > 0 && canvas.image()) {
        QPainter painter(canvas.image());
        Metafile->play(painter, toQRect(Bounds));
    }
    setRectOutline(Bounds);
    if (display->State().RegionMode)
        display->State().ShapeRegion = PathToRgn(canvas, Outline, OutlineCount, false);
}

void TVMetaPict::HandleMoved(int16_t id, tp3d*, double& x, double& y, double&)
{
    limitPictureHandles(Vertex.get(), id, x, y);
}

TVBitmap::TVBitmap(tskelet* actor)
    : TVBox(actor)
{
}

void TVBitmap::CreateFromStream(platform::ByteCursor& in)
{
    TVBox::CreateFromStream(in);
    if (Flags2 & kPictureJpeg) {
        TJpeg jpeg;
        jpeg.ReadWithHeader(in);
        platform::MemoryStream stored;
        jpeg.WriteWithHeader(&stored);
        ImageStream = stored.bytes();
    } else {
        ImageStream = readPng(in);
    }
}

void TVBitmap::SaveToStream(Stream* stream)
{
    saveBox(stream);
    if (!ImageStream.empty())
        stream->WriteBuffer(ImageStream.data(), static_cast<int64_t>(ImageStream.size()));
}

void TVBitmap::SetActive(bool value)
{
    if (value == Active)
        return;
    Active = value;
    if (!value || ImageStream.empty()) {
        Picture = QImage();
        Mask = QImage();
        PictureTransparent = false;
        return;
    }
    decodePicture();
}

void TVBitmap::decodePicture()
{
    QImage image;
    const bool jpeg = Flags2 & kPictureJpeg;
    if (jpeg) {
        if (ImageStream.size() > static_cast<size_t>(TJpeg::kHeaderSize))
            image = QImage::fromData(ImageStream.data() + TJpeg::kHeaderSize, static_cast<qsizetype>(ImageStream.size()) - TJpeg::kHeaderSize, "JPEG");
    } else {
        image = QImage::fromData(ImageStream.data(), static_cast<qsizetype>(ImageStream.size()), "PNG");
    }
    // A picture that does not decode leaves the shape drawn as its frame,
    // its bytes untouched.
    if (image.isNull())
        return;
    Picture = image.convertToFormat(QImage::Format_RGB32);
    PictureTransparent = false;
    Mask = QImage();
    if (!jpeg && (Flags2 & kPictureTransparent))
        buildMask();
}

void TVBitmap::buildMask()
{
    const QRgb key = Picture.pixel(0, 0) & 0x00FFFFFF;
    TransparentColor = platform::fromQColor(QColor::fromRgb(key));
    Mask = QImage(Picture.size(), QImage::Format_Mono);
    Mask.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    for (int y = 0; y < Picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(Picture.constScanLine(y));
        for (int x = 0; x < Picture.width(); ++x)
            Mask.setPixel(x, y, (row[x] & 0x00FFFFFF) == key ? 1 : 0);
    }
    PictureTransparent = true;
}

void TVBitmap::SetTransparent(bool value)
{
    if (!Picture.isNull()) {
        // A transparent picture always draws through its mask.
        if (value) {
            buildMask();
        } else {
            PictureTransparent = false;
            Mask = QImage();
        }
    }
    tvobject::SetTransparent(value);
}

void TVBitmap::Draw(tp3d* display)
{
    platform::Canvas* target = beginPictureDraw(display);
    if (!target)
        return;
    platform::Canvas& canvas = *target;
    if (display->State().OutlineXor || Picture.isNull()) {
        FrameRect(canvas, Bounds);
        return;
    }
    BoundsWidth = Bounds.Right - Bounds.Left;
    BoundsHeight = Bounds.Bottom - Bounds.Top;
    const uint32_t rop = MixCopyTable[static_cast<size_t>(mixIndex())];
    if (BoundsWidth == 0 || BoundsHeight == 0)
        return;
    const int32_t w = Picture.width();
    const int32_t h = Picture.height();
    if (PictureTransparent && !Mask.isNull()) {
        // Where the mask is white the screen stays; the mix mode does not
        // apply.
        const QRect dest = toQRect(Bounds);
        const QRect source(0, 0, w, h);
        canvas.stretchBlt(dest, Picture, source, platform::SRCINVERT);
        canvas.stretchBlt(dest, Mask, source, platform::SRCAND);
        canvas.stretchBlt(dest, Picture, source, platform::SRCINVERT);
    } else {
        // Clipped to the render rectangle before stretching.
        const double kx = static_cast<double>(w) / BoundsWidth;
        const double ky = static_cast<double>(h) / BoundsHeight;
        TRect source { 0, 0, w, h };
        if (Bounds.Left < 0) {
            source.Left = platform::Round(-static_cast<double>(Bounds.Left) * kx);
            Bounds.Left = 0;
        }
        if (Bounds.Top < 0) {
            source.Top = platform::Round(-static_cast<double>(Bounds.Top) * ky);
            Bounds.Top = 0;
        }
        if (Bounds.Right > display->ViewWidth) {
            source.Right -= platform::Round((static_cast<double>(Bounds.Right) - display->ViewWidth) * kx);
            Bounds.Right = display->ViewWidth;
        }
        if (Bounds.Bottom > display->ViewHeight) {
            source.Bottom -= platform::Round((static_cast<double>(Bounds.Bottom) - display->ViewHeight) * ky);
            Bounds.Bottom = display->ViewHeight;
        }
        if (Bounds.Right > Bounds.Left && Bounds.Bottom > Bounds.Top && source.Right > source.Left && source.Bottom > source.Top)
            canvas.stretchBlt(toQRect(Bounds), Picture, toQRect(source), rop);
    }
    setRectOutline(Bounds);
    if (display->State().RegionMode)
        display->State().ShapeRegion = PathToRgn(canvas, Outline, OutlineCount, false);
}

void TVBitmap::HandleMoved(int16_t id, tp3d*, double& x, double& y, double&)
{
    limitPictureHandles(Vertex.get(), id, x, y);
}

}
