#pragma once
// A pop-up menu of colour swatches (engine/core/edit/ColorMenuColors.h):
// cols columns of rows swatches, each column one brightness step brighter,
// drawn by the menu itself, plus whatever items the form puts in it. An item
// whose Tag is -99 opens a colour dialog. Choosing a swatch or the dialog
// reports the colour through OnSelColor. Main thread only.

#include "engine/core/geometry/Types.h"

#include <QColorDialog>
#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <functional>

class QWidgetAction;

namespace engine {

// The Tag of a menu item or button: the integer the form gives it.
int32_t ActionTag(const QAction* action);
void SetActionTag(QAction* action, int32_t tag);

// Items whose Tag is below this choose colours (-99 through the dialog).
inline constexpr int32_t kColorChoiceTag = -90;
inline constexpr int32_t kColorDialogTag = -99;
// A swatch item is this high; its width is the narrowest a menu makes.
inline constexpr int kSwatchHeight = 12;
inline constexpr int kSwatchWidth = 16;

class TColorMenu : public QMenu {
    Q_OBJECT

public:
    using TSelectColorEvent = std::function<void(QObject* Sender, TColor color)>;

    explicit TColorMenu(QWidget* parent = nullptr);
    ~TColorMenu() override;

    int32_t cols() const { return m_cols; }
    void Setcols(int32_t Value) { m_cols = Value; }
    int32_t rows() const { return m_rows; }
    void Setrows(int32_t Value) { m_rows = Value; }
    // The dialog the -99 item opens; not owned. Without one a dialog is made
    // for the choice and freed afterwards.
    QPointer<QColorDialog> ColorDialog;
    TSelectColorEvent OnSelColor;

    // The colour chosen last.
    TColor CurrentColor() const { return m_current; }
    bool Built() const { return m_built; }

    // Builds the swatches on the first call, then shows the menu at the
    // screen point.
    void Popup(int X, int Y);
    // Binds the colour items, drops earlier swatches and makes one radio
    // item per swatch, column by column (a column break before each
    // column's first row): caption and name "clrmn" with row and column,
    // Tag the swatch's colour.
    void Build();
    // The swatch items in the order they were made.
    const QList<QAction*>& Swatches() const { return m_swatches; }
    // What choosing an item does: the dialog for Tag -99, else the item's
    // Tag becomes the colour and the item is checked; OnSelColor follows
    // either way (also when the dialog was cancelled).
    void Choose(QAction* Item);

private:
    class SwatchGrid;

    int32_t m_cols = 0;
    int32_t m_rows = 0;
    TColor m_current = 0;
    bool m_built = false;
    QList<QAction*> m_swatches;
    QWidgetAction* m_grid = nullptr;
};

}
