#include "engine/controls/UvectList.h"

#include "engine/controls/ColorPanel.h"
#include "engine/core/actors/Actors.h"
#include "engine/core/edit/UvectListItems.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace engine {

namespace {

// The entry pictures: 0 length free, 1 length locked, 2 bone free, 3 bone
// locked.
QPixmap entryImage(int index)
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const bool locked = index == 1 || index == 3;
    const bool bone = index >= 2;
    // A bar for the length, a bone for the bone; a padlock over it when locked.
    p.setPen(QPen(QColor(20, 20, 20), 1.2));
    p.setBrush(bone ? QColor(240, 220, 160) : QColor(160, 200, 240));
    if (bone) {
        p.drawEllipse(QRectF(1, 1, 5, 5));
        p.drawEllipse(QRectF(11, 11, 5, 5));
        p.drawLine(QPointF(5, 5), QPointF(12, 12));
    } else {
        p.drawRect(QRectF(1, 7, 15, 4));
        p.drawLine(QPointF(1, 5), QPointF(1, 13));
        p.drawLine(QPointF(16, 5), QPointF(16, 13));
    }
    if (locked) {
        p.setBrush(QColor(220, 40, 40));
        p.drawRect(QRectF(7, 9, 9, 7));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(8.5, 4, 6, 8), 0, 180 * 16);
    }
    return pm;
}

QToolButton* makeButton(QWidget* parent, const QPixmap& picture, const QString& hint, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setIcon(QIcon(picture));
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setFixedSize(24, 24);
    return b;
}

QPixmap plusMinus(bool plus)
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(plus ? QColor(0, 140, 0) : QColor(200, 0, 0), 3));
    p.drawLine(3, 9, 15, 9);
    if (plus)
        p.drawLine(9, 3, 9, 15);
    return pm;
}

}

// Each entry: a frame, the lock marks at the top-left and the index.
class TVectList::ItemDelegate : public QStyledItemDelegate {
public:
    explicit ItemDelegate(TVectList* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(r, selected ? option.palette.highlight() : option.palette.base());
        painter->setPen(option.palette.mid().color());
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        const std::vector<tvect*>& listed = m_list->Listed();
        const size_t row = static_cast<size_t>(index.row());
        const tvect* bone = row < listed.size() ? listed[row] : nullptr;
        const int column = m_list->IconColumn();
        if (bone) {
            const bool boneLocked = TestFlag(bone->Flags, kBoneLocked);
            if (m_list->Mode() & MdLockVect)
                painter->drawPixmap(r.left() + 2, r.top() + 4, entryImage(boneLocked ? 3 : 2));
            if (!boneLocked || !(m_list->Mode() & MdLockVect))
                painter->drawPixmap(r.left() + column, r.top() + 4, entryImage(TestFlag(bone->Flags, kBoneLengthLocked) ? 1 : 0));
        }
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        const int32_t boneIndex = index.data(Qt::UserRole).toInt();
        painter->drawText(QRect(r.left() + column + 32, r.top() + 6, r.width() - column - 32, r.height() - 6), Qt::AlignLeft | Qt::AlignTop,
            QString::fromStdString(VectListLabel(boneIndex)));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kVectItemHeight);
    }

private:
    TVectList* m_list;
};

TVectList::TVectList(QWidget* parent)
    : QWidget(parent)
{
    TBar = new QWidget(this);
    TbAdd = makeButton(TBar, plusMinus(true), QStringLiteral("Přidej vektor"), false);
    TBDel = makeButton(TBar, plusMinus(false), QStringLiteral("Zruš vektor"), false);
    tbs = new QFrame(TBar);
    tbs->setFrameShape(QFrame::VLine);
    tbs->setFrameShadow(QFrame::Sunken);
    TBLockVect = makeButton(TBar, entryImage(3), QStringLiteral("Zamkni vektor"), true);
    TbLockLen = makeButton(TBar, entryImage(1), QStringLiteral("Zamkni délku"), true);
    auto* row = new QHBoxLayout(TBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (QWidget* w : { static_cast<QWidget*>(TbAdd), static_cast<QWidget*>(TBDel), static_cast<QWidget*>(tbs),
             static_cast<QWidget*>(TBLockVect), static_cast<QWidget*>(TbLockLen) })
        row->addWidget(w);
    row->addStretch(1);

    Displ = new TColorPanel(this);
    Displ->SetColor(0x000000);
    Displ->setFixedHeight(20);
    {
        QPalette pal = Displ->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 255, 0));
        Displ->setPalette(pal);
    }
    Displ->SetCaption(QStringLiteral(" ---- "));

    VList = new QListWidget(this);
    VList->setItemDelegate(new ItemDelegate(this));
    VList->setUniformItemSizes(true);
    VList->setMouseTracking(true);
    VList->viewport()->setMouseTracking(true);
    VList->viewport()->installEventFilter(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(TBar);
    column->addWidget(Displ);
    column->addWidget(VList, 1);

    connect(TbAdd, &QToolButton::clicked, this, [this] { TbAddClick(); });
    connect(TBDel, &QToolButton::clicked, this, [this] { TBDelClick(); });
    connect(TBLockVect, &QToolButton::clicked, this, [this] { TBLockVectClick(); });
    connect(TbLockLen, &QToolButton::clicked, this, [this] { TbLockLenClick(); });
    SetMode(m_mode);
}

TVectList::~TVectList() = default;

void TVectList::SetFullEdit(bool)
{
    SetMode(MdToolbar | MdAddDel | MdLockVect | MdLocklen);
}

void TVectList::SetMode(TvlMode Value)
{
    m_mode = Value;
    const bool addDel = m_mode & MdAddDel;
    TbAdd->setVisible(addDel);
    TBDel->setVisible(addDel);
    tbs->setVisible(addDel);
    TBar->setVisible(m_mode & MdToolbar);
    VList->setVisible(!(m_mode & mdHideList));
    TBLockVect->setVisible(m_mode & MdLockVect);
    TbLockLen->setVisible(m_mode & MdLocklen);
    m_iconColumn = (m_mode & MdLockVect) ? kVectIconColumnWide : kVectIconColumnNarrow;
    Refresh();
}

void TVectList::SetActor(tactor* Actor)
{
    m_actor = Actor;
    const int row = VList->currentRow();
    VList->clear();
    m_listed.clear();
    for (const TVectListEntry& entry : VectListEntries(m_actor, m_mode & MdLockVect)) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.Text));
        item->setData(Qt::UserRole, entry.Index);
        VList->addItem(item);
        m_listed.push_back(entry.Bone);
    }
    if (row >= 0 && row < VList->count())
        VList->setCurrentRow(row);
}

void TVectList::Refresh()
{
    SetActor(m_actor);
}

tvect* TVectList::GetSelected() const
{
    const int row = VList->currentRow();
    return row >= 0 && static_cast<size_t>(row) < m_listed.size() ? m_listed[static_cast<size_t>(row)] : nullptr;
}

int32_t TVectList::indexOf(const tvect* bone) const
{
    for (size_t i = 0; i < m_listed.size(); ++i) {
        if (m_listed[i] == bone)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void TVectList::showLocks(const tvect* bone)
{
    TBLockVect->setChecked(TestFlag(bone->Flags, kBoneLocked));
    TbLockLen->setEnabled(!TBLockVect->isChecked());
    TbLockLen->setChecked(TestFlag(bone->Flags, kBoneLengthLocked));
}

void TVectList::SelectVect(tvect* Vector)
{
    const int32_t row = Vector ? indexOf(Vector) : -1;
    if (row < 0) {
        Displ->SetCaption(QStringLiteral(" ---- "));
        return;
    }
    VList->setCurrentRow(row);
    showLocks(Vector);
    Displ->SetCaption(QStringLiteral("V:%1").arg(VList->item(row)->data(Qt::UserRole).toInt()));
}

bool TVectList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != VList->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const int x = static_cast<int>(static_cast<QMouseEvent*>(event)->position().x());
        m_lengthZone = (m_mode & MdLocklen) && x > m_iconColumn && x < m_iconColumn + 28;
        m_vectZone = (m_mode & MdLockVect) && x > 0 && x < 24;
        m_pressed = true;
        break;
    }
    case QEvent::MouseMove: {
        const int x = static_cast<int>(static_cast<QMouseEvent*>(event)->position().x());
        const bool overZone = ((m_mode & MdLocklen) && x > m_iconColumn && x < m_iconColumn + 28) || ((m_mode & MdLockVect) && x > 0 && x < 24);
        VList->viewport()->setCursor(overZone ? Qt::PointingHandCursor : Qt::ArrowCursor);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_pressed) {
            m_pressed = false;
            // The list selects the entry on the press; the click acts on it.
            VListClick();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TVectList::VListClick()
{
    tvect* bone = GetSelected();
    if (!bone)
        return;
    SelectVect(bone);
    if (m_lengthZone && !TestFlag(bone->Flags, kBoneLocked)) {
        bone->ChangeFlag(kBoneLengthLocked, !TestFlag(bone->Flags, kBoneLengthLocked));
        TbLockLen->setChecked(TestFlag(bone->Flags, kBoneLengthLocked));
    }
    if (m_vectZone) {
        bone->ChangeFlag(kBoneLocked, !TestFlag(bone->Flags, kBoneLocked));
        TBLockVect->setChecked(TestFlag(bone->Flags, kBoneLocked));
        TbLockLen->setEnabled(!TBLockVect->isChecked());
    }
    m_lengthZone = m_vectZone = false;
    VList->viewport()->update();
    if (OnChange)
        OnChange(this);
}

void TVectList::TBLockVectClick()
{
    if (tvect* bone = GetSelected()) {
        bone->ChangeFlag(kBoneLocked, TBLockVect->isChecked());
        TbLockLen->setEnabled(!TBLockVect->isChecked());
        VList->viewport()->update();
    }
}

void TVectList::TbLockLenClick()
{
    if (tvect* bone = GetSelected()) {
        bone->ChangeFlag(kBoneLengthLocked, TbLockLen->isChecked());
        VList->viewport()->update();
    }
}

void TVectList::TbAddClick()
{
    if (AddVect)
        AddVect(m_actor);
}

void TVectList::TBDelClick()
{
    if (DelVect)
        DelVect(m_actor);
}

}
