#pragma once
// The parameters of a skinned button: the filters of its states, the places
// of its glyph and text, its text colours and its pictures, with their stored
// form (the designer record). Every change refreshes the controls of the form
// that owns the designer, telling them through ChangeKind what changed. The
// parameters and their record need no widget; only the refresh touches the
// owner's. Main thread only.

#include "engine/controls/ColorPanel.h"
#include "engine/core/geometry/Types.h"

#include <QImage>

#include <cstdint>
#include <functional>

namespace engine {
struct TImageList;
}
namespace platform {
class ByteCursor;
class ByteWriter;
class Stream;
}
class QWidget;

using engine::TAlignment;
using engine::TColor;

// Parts of a button a filter is applied to; a set of them is a byte with
// bit n for part n.
enum TQjFilterPart : uint8_t { FltBkg, FltShape, FltCaption, FltImage };
using TQjFilterApply = uint8_t;
constexpr TQjFilterApply QjFilterBit(TQjFilterPart part) { return static_cast<TQjFilterApply>(1u << part); }

// The values of one filter, as its record holds them.
struct TQjFilterParams {
    int32_t Alpha = 0;
    int32_t Blur = 0;
    int32_t Relief = 0;
    int32_t Colorize = 0;
    int32_t Contrast = 0;
    int32_t Light = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    TColor Color = 0;
    int32_t ReliefDir = 0;
    bool Enabled = false;
    friend bool operator==(const TQjFilterParams&, const TQjFilterParams&) = default;
};

// The filter of one button state. Each setter stores its value and then
// calls OnChange.
class TQjFilter {
public:
    int32_t Alpha() const { return m_params.Alpha; }
    int32_t Blur() const { return m_params.Blur; }
    int32_t Relief() const { return m_params.Relief; }
    int32_t Colorize() const { return m_params.Colorize; }
    int32_t Contrast() const { return m_params.Contrast; }
    int32_t Light() const { return m_params.Light; }
    int32_t OffsetX() const { return m_params.OffsetX; }
    int32_t OffsetY() const { return m_params.OffsetY; }
    TColor Color() const { return m_params.Color; }
    int32_t ReliefDir() const { return m_params.ReliefDir; }
    bool Enabled() const { return m_params.Enabled; }
    const TQjFilterParams& Params() const { return m_params; }

    // 0 Alpha, 1 Blur, 2 Relief, 3 Colorize, 4 Contrast, 5 Light, 6 OffsetX,
    // 7 OffsetY, 8 ReliefDir; any other index changes nothing.
    void SetIntParam(int Index, int32_t Value);
    // 1 Color.
    void SetColorParam(int Index, TColor Value);
    // 0 Enabled.
    void SetEnabledParam(int Index, bool Value);
    // Copies the ten numeric values of Source; Enabled stays as it is.
    void AssignFilter(const TQjFilter& Source);

    // The 44-byte filter record. A cut record raises engine::ReadFailure and
    // leaves the filter as it was; loading fires no OnChange.
    void LoadFromStream(platform::Stream* Stream);
    void SaveToStream(platform::Stream* Stream) const;

    std::function<void(TQjFilter* Sender)> OnChange;

private:
    friend class TQjDesigner;
    void change();

    TQjFilterParams m_params;
};

// The filter record: ten int32 (Alpha, Blur, Relief, ReliefDir, Colorize,
// Contrast, Light, Color, OffsetX, OffsetY), then Enabled in the first byte
// of four, little-endian.
inline constexpr size_t kQjFilterRecordSize = 44;
TQjFilterParams ReadQjFilter(platform::ByteCursor& In);
void WriteQjFilter(platform::ByteWriter& Out, const TQjFilterParams& Params);

// A picture in the designer record: a bitmap file (file header, info header,
// pixel rows), whose file header gives its length, written as 24 bits a
// pixel, bottom-up. An empty picture is written as a 0 x 0 bitmap, so the
// record's pictures never run into each other. The reader checks the file
// header's length against the bytes that remain, and the info header's size
// and rows against that length; a fault raises engine::ReadFailure.
QImage ReadBitmapStream(platform::ByteCursor& In);
void WriteBitmapStream(platform::ByteWriter& Out, const QImage& Bitmap);

// The parameter holder. Owner is the form whose controls RefreshOwner
// refreshes; not owned, may be null (no refresh).
class TQjDesigner {
public:
    // What the last change touched, for the refreshed controls.
    enum : int32_t { ckNone = 0, ckByteOption = 1, ckTextColor = 2, ckImages = 90, ckBitmap = 100 };

    explicit TQjDesigner(QWidget* Owner);
    virtual ~TQjDesigner();
    TQjDesigner(const TQjDesigner&) = delete;
    TQjDesigner& operator=(const TQjDesigner&) = delete;

    TQjFilterApply FilterApply() const { return m_filterApply; }
    void SetFilterApply(TQjFilterApply Value);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment Value);
    int32_t GlyphX() const { return m_glyphX; }
    int32_t GlyphY() const { return m_glyphY; }
    int32_t TextX() const { return m_textX; }
    int32_t TextY() const { return m_textY; }
    // 1 GlyphX, 2 GlyphY, 3 TextX, 4 TextY.
    void SetIntValue(int Index, int32_t Value);
    TColor TextColor() const { return m_textColor; }
    TColor TextColorDisabled() const { return m_textColorDisabled; }
    // 1 TextColor, 2 TextColorUp, 3 TextColorDown, 4 TextColorDisabled.
    void SetTextColor(int Index, TColor Value);
    const TQjFilter& Filter() const { return m_filter; }
    const TQjFilter& FilterDis() const { return m_filterDis; }
    // 0 Filter, 1 FilterUp, 2 FilterDown, 3 FilterDis: takes Value's numbers
    // (AssignFilter).
    void SetFilter(int Index, const TQjFilter& Value);
    // Not owned; null for none.
    const engine::TImageList* Images() const { return m_images; }
    // 1 Images.
    void SetImages(int Index, const engine::TImageList* Value);
    uint8_t ByteOption() const { return m_byteOption; }
    // 1 ByteOption.
    void SetByteOption(int Index, uint8_t Value);
    int32_t ChangeKind() const { return m_changeKind; }

    // The designer record. A cut or damaged record raises engine::ReadFailure
    // and leaves the designer as it was; loading refreshes nothing.
    void LoadFromStream(platform::Stream* Stream);
    void SaveToStream(platform::Stream* Stream) const;
    void Read(platform::ByteCursor& In);
    void Write(platform::ByteWriter& Out) const;

    // Repaints every control the owner form holds directly, then ChangeKind
    // := 0.
    void RefreshOwner();

    QWidget* Owner() const { return m_owner; }

protected:
    TColor TextColorUp() const { return m_textColorUp; }
    TColor TextColorDown() const { return m_textColorDown; }
    const TQjFilter& FilterUp() const { return m_filterUp; }
    const TQjFilter& FilterDown() const { return m_filterDown; }
    const QImage& AlphaMask() const { return m_alphaMask; }
    const QImage& Image() const { return m_image; }
    // 1 AlphaMask, 2 Image: stored as copies.
    void SetBitmap(int Index, const QImage& Value);

private:
    TQjFilter* filterAt(int Index);

    QWidget* m_owner;
    TQjFilterApply m_filterApply = 0;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    int32_t m_glyphX = 0;
    int32_t m_glyphY = 0;
    int32_t m_textX = 0;
    int32_t m_textY = 0;
    TColor m_textColor = 0;
    TColor m_textColorUp = 0;
    TColor m_textColorDown = 0;
    TColor m_textColorDisabled = 0;
    TQjFilter m_filter;
    TQjFilter m_filterUp;
    TQjFilter m_filterDown;
    TQjFilter m_filterDis;
    const engine::TImageList* m_images = nullptr;
    QImage m_alphaMask;
    QImage m_image;
    uint8_t m_byteOption = 0;
    int32_t m_changeKind = ckNone;
};

// The fixed part of the designer record; the two pictures follow it.
inline constexpr size_t kQjDesignerFixedSize = 220;

// A designer that also shows the states' filters, text colours and pictures.
class TQjButtonDesigner : public TQjDesigner {
public:
    using TQjDesigner::TQjDesigner;
    using TQjDesigner::AlphaMask;
    using TQjDesigner::FilterDown;
    using TQjDesigner::FilterUp;
    using TQjDesigner::Image;
    using TQjDesigner::SetBitmap;
    using TQjDesigner::TextColorDown;
    using TQjDesigner::TextColorUp;
};
