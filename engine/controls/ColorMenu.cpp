#include "engine/controls/ColorMenu.h"

#include "engine/core/edit/ColorMenuColors.h"
#include "platform/canvas/Canvas.h"

#include <QActionGroup>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <memory>

namespace engine {

namespace {

constexpr char kTag[] = "Tag";
constexpr char kSwatchPrefix[] = "clrmn";

}

int32_t ActionTag(const QAction* action)
{
    return action ? action->property(kTag).toInt() : 0;
}

void SetActionTag(QAction* action, int32_t tag)
{
    if (action)
        action->setProperty(kTag, tag);
}

// The swatches in their columns, drawn as the menu's own items: a click
// chooses one, the one under the mouse is the selected one.
class TColorMenu::SwatchGrid : public QWidget {
public:
    SwatchGrid(TColorMenu* menu, int cols, int rows)
        : QWidget(menu)
        , m_menu(menu)
        , m_rows(rows)
    {
        setMouseTracking(true);
        setFixedSize(cols * kSwatchWidth + 4, rows * kSwatchHeight + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QList<QAction*>& swatches = m_menu->Swatches();
        for (int i = 0; i < swatches.size(); ++i) {
            const QRect item = itemRect(i);
            const bool selected = i == m_hover;
            p.fillRect(item.adjusted(-2, -1, 2, 1), selected ? palette().highlight() : palette().window());
            const int grow = selected || swatches[i]->isChecked() ? 1 : -1;
            QRect swatch = item.adjusted(1, 1, -1, -1).adjusted(-grow, -grow, grow, grow);
            p.fillRect(swatch, platform::toQColor(static_cast<TColor>(ActionTag(swatches[i]))));
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int at = indexAt(event->position().toPoint());
        if (at != m_hover) {
            m_hover = at;
            update();
        }
    }

    void leaveEvent(QEvent*) override
    {
        m_hover = -1;
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int at = indexAt(event->position().toPoint());
        const QList<QAction*>& swatches = m_menu->Swatches();
        if (at < 0 || at >= swatches.size())
            return;
        m_menu->close();
        m_menu->Choose(swatches[at]);
    }

private:
    // Swatch i lies in column i / rows and row i % rows.
    QRect itemRect(int i) const
    {
        return QRect(2 + (i / m_rows) * kSwatchWidth, 1 + (i % m_rows) * kSwatchHeight, kSwatchWidth, kSwatchHeight);
    }

    int indexAt(QPoint p) const
    {
        const int count = static_cast<int>(m_menu->Swatches().size());
        for (int i = 0; i < count; ++i) {
            if (itemRect(i).contains(p))
                return i;
        }
        return -1;
    }

    TColorMenu* m_menu;
    int m_rows;
    int m_hover = -1;
};

TColorMenu::TColorMenu(QWidget* parent)
    : QMenu(parent)
{
}

TColorMenu::~TColorMenu() = default;

void TColorMenu::Popup(int X, int Y)
{
    if (!m_built)
        Build();
    popup(QPoint(X, Y));
}

void TColorMenu::Build()
{
    m_built = true;
    for (QAction* item : actions()) {
        if (ActionTag(item) < kColorChoiceTag && !item->property("colorChoice").toBool()) {
            item->setProperty("colorChoice", true);
            connect(item, &QAction::triggered, this, [this, item] { Choose(item); });
        }
    }
    for (QAction* item : findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (item->objectName().startsWith(QLatin1String(kSwatchPrefix))) {
            removeAction(item);
            delete item;
        }
    }
    for (QActionGroup* group : findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly)) {
        if (group->objectName().startsWith(QLatin1String(kSwatchPrefix)))
            delete group;
    }
    m_swatches.clear();
    m_grid = nullptr;

    if (m_cols < 1 || m_rows < 1)
        return;
    const double unit = ColorMenuUnit(m_cols);
    auto* group = new QActionGroup(this);
    group->setObjectName(QStringLiteral("clrmnGroup"));
    group->setExclusive(true);
    for (int32_t c = 1; c <= m_cols; ++c) {
        for (int32_t r = 1; r <= m_rows; ++r) {
            auto* item = new QAction(QStringLiteral("%1%2").arg(r).arg(c), this);
            item->setObjectName(QStringLiteral("%1%2%3").arg(QLatin1String(kSwatchPrefix)).arg(r).arg(c));
            item->setCheckable(true);
            item->setActionGroup(group);
            SetActionTag(item, static_cast<int32_t>(ColorMenuColor(ColorMenuIndex(r, m_rows), c - 1, unit)));
            m_swatches.push_back(item);
        }
    }
    m_grid = new QWidgetAction(this);
    m_grid->setObjectName(QStringLiteral("clrmnGrid"));
    m_grid->setDefaultWidget(new SwatchGrid(this, m_cols, m_rows));
    addAction(m_grid);
}

void TColorMenu::Choose(QAction* Item)
{
    if (!Item)
        return;
    if (ActionTag(Item) == kColorDialogTag) {
        std::unique_ptr<QColorDialog> own;
        QColorDialog* dialog = ColorDialog;
        if (!dialog) {
            own = std::make_unique<QColorDialog>(parentWidget());
            dialog = own.get();
        }
        dialog->setCurrentColor(platform::toQColor(m_current));
        if (dialog->exec() == QDialog::Accepted)
            m_current = platform::fromQColor(dialog->currentColor()) & 0x00FFFFFF;
    } else {
        m_current = static_cast<TColor>(ActionTag(Item));
        Item->setChecked(true);
    }
    if (OnSelColor)
        OnSelColor(Item, m_current);
}

}
