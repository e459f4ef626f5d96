#include "editor/QjControl.h"

#include <QWidget>

#include <iterator>

void TQjFilter::change()
{
    if (OnChange)
        OnChange(this);
}

void TQjFilter::SetIntParam(int Index, int32_t Value)
{
    int32_t* fields[] = { &m_params.Alpha, &m_params.Blur, &m_params.Relief, &m_params.Colorize, &m_params.Contrast,
        &m_params.Light, &m_params.OffsetX, &m_params.OffsetY, &m_params.ReliefDir };
    if (Index < 0 || Index >= static_cast<int>(std::size(fields)))
        return;
    *fields[Index] = Value;
    change();
}

void TQjFilter::SetColorParam(int Index, TColor Value)
{
    if (Index != 1)
        return;
    m_params.Color = Value;
    change();
}

void TQjFilter::SetEnabledParam(int Index, bool Value)
{
    if (Index != 0)
        return;
    m_params.Enabled = Value;
    change();
}

void TQjFilter::AssignFilter(const TQjFilter& Source)
{
    const bool enabled = m_params.Enabled;
    m_params = Source.m_params;
    m_params.Enabled = enabled;
    change();
}

TQjDesigner::TQjDesigner(QWidget* Owner)
    : m_owner(Owner)
{
    for (TQjFilter* filter : { &m_filter, &m_filterUp, &m_filterDown, &m_filterDis })
        filter->OnChange = [this](TQjFilter*) { RefreshOwner(); };
}

TQjDesigner::~TQjDesigner() = default;

void TQjDesigner::SetFilterApply(TQjFilterApply Value)
{
    m_filterApply = Value;
    RefreshOwner();
}

void TQjDesigner::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    RefreshOwner();
}

void TQjDesigner::SetIntValue(int Index, int32_t Value)
{
    int32_t* fields[] = { &m_glyphX, &m_glyphY, &m_textX, &m_textY };
    if (Index < 1 || Index > static_cast<int>(std::size(fields)))
        return;
    *fields[Index - 1] = Value;
    RefreshOwner();
}

void TQjDesigner::SetTextColor(int Index, TColor Value)
{
    TColor* fields[] = { &m_textColor, &m_textColorUp, &m_textColorDown, &m_textColorDisabled };
    if (Index < 1 || Index > static_cast<int>(std::size(fields)))
        return;
    *fields[Index - 1] = Value;
    m_changeKind = ckTextColor;
    RefreshOwner();
}

TQjFilter* TQjDesigner::filterAt(int Index)
{
    switch (Index) {
    case 0:
        return &m_filter;
    case 1:
        return &m_filterUp;
    case 2:
        return &m_filterDown;
    case 3:
        return &m_filterDis;
    default:
        return nullptr;
    }
}

void TQjDesigner::SetFilter(int Index, const TQjFilter& Value)
{
    // The filter's change notification refreshes the owner.
    if (TQjFilter* filter = filterAt(Index))
        filter->AssignFilter(Value);
}

void TQjDesigner::SetImages(int Index, const engine::TImageList* Value)
{
    if (Index != 1)
        return;
    m_images = Value;
    m_changeKind = ckImages;
    RefreshOwner();
}

void TQjDesigner::SetByteOption(int Index, uint8_t Value)
{
    if (Index != 1)
        return;
    m_byteOption = Value;
    m_changeKind = ckByteOption;
    RefreshOwner();
}

void TQjDesigner::SetBitmap(int Index, const QImage& Value)
{
    if (Index == 1)
        m_alphaMask = Value.copy();
    else if (Index == 2)
        m_image = Value.copy();
    else
        return;
    m_changeKind = ckBitmap;
    RefreshOwner();
}

void TQjDesigner::RefreshOwner()
{
    // Repainted at once, so that each control still sees what changed.
    if (m_owner && m_owner->isWindow()) {
        for (QWidget* control : m_owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            control->repaint();
    }
    m_changeKind = ckNone;
}
