#include "engine/controls/FramePointer.h"

#include "engine/controls/ButtonGlyph.h"

#include "engine/controls/ColorPanel.h"
#include "engine/controls/TimeEdit.h"
#include "engine/core/geometry/VectCnst.h"
#include "platform/codepage/Cp1250.h"

#include <QAbstractListModel>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <system_error>

namespace engine {

// The items of the list: one event text per frame, read from the list the
// time line shows. The time line announces every change of the list's rows.
class FrameEventModel : public QAbstractListModel {
public:
    FrameEventModel(QObject* parent, TFrameEvents* events)
        : QAbstractListModel(parent)
        , m_events(events)
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_events ? 0 : m_events->Count();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        return platform::fromCp1250(m_events->Texts()[static_cast<size_t>(index.row())]);
    }

    int32_t count() const { return rowCount(); }
    const std::string& text(int32_t i) const { return m_events->Texts()[static_cast<size_t>(i)]; }
    // The new list holds as many texts as the old one, or the change is
    // wrapped in a reset.
    void setEvents(TFrameEvents* events) { m_events = events; }

    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void beginResize(int32_t old, int32_t n)
    {
        if (n > old)
            beginInsertRows(QModelIndex(), old, n - 1);
        else
            beginRemoveRows(QModelIndex(), n, old - 1);
    }
    void endResize(int32_t old, int32_t n)
    {
        if (n > old)
            endInsertRows();
        else
            endRemoveRows();
    }

private:
    TFrameEvents* m_events;
};

namespace {

// Every item is painted by the time line itself.
class FrameDelegate : public QStyledItemDelegate {
public:
    explicit FrameDelegate(TFramePtr* owner)
        : QStyledItemDelegate(owner)
        , m_owner(owner)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_owner->FramesDrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
        // The list box's own focus mark on the focused item.
        if ((option.state & QStyle::State_HasFocus) && m_owner->isEnabled()) {
            painter->save();
            painter->setPen(QPen(QColor(255, 255, 255), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(m_owner->ItemWidth(), 24);
    }

private:
    TFramePtr* m_owner;
};

// The list reports its press after its own handling (so the focused item
// has already moved), its release, and its getting the focus.
class FrameList : public QListView {
public:
    FrameList(TFramePtr* owner, QWidget* parent)
        : QListView(parent)
        , m_owner(owner)
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QListView::mousePressEvent(event);
        m_owner->FramesMouseDown();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QListView::mouseReleaseEvent(event);
        m_owner->FramesMouseUp();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QListView::focusInEvent(event);
        m_owner->FramesEnter();
    }

private:
    TFramePtr* m_owner;
};

// The 8 x 8 marks drawn at the top of the items: 0 a second, 1 a frame,
// 3 ten seconds, 4 a minute, 6 the clip start, 7 the clip stop.
const QImage& markImage(int index)
{
    static const std::array<QImage, 8> marks = [] {
        std::array<QImage, 8> m;
        for (auto& image : m) {
            image = QImage(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        }
        auto line = [&](int i, int x, int y0, int y1, QColor c) {
            for (int y = y0; y <= y1; ++y)
                m[static_cast<size_t>(i)].setPixelColor(x, y, c);
        };
        const QColor white(255, 255, 255);
        line(0, 1, 0, 4, white);
        line(1, 1, 0, 1, QColor(150, 150, 190));
        line(3, 1, 5, 6, QColor(255, 255, 0));
        line(4, 0, 0, 1, QColor(255, 64, 64));
        line(4, 2, 0, 1, QColor(255, 64, 64));
        const QColor green(0, 255, 0);
        line(6, 1, 0, 6, green);
        line(6, 2, 0, 0, green);
        line(6, 2, 6, 6, green);
        const QColor red(255, 48, 48);
        line(7, 1, 0, 6, red);
        line(7, 0, 0, 0, red);
        line(7, 0, 6, 6, red);
        return m;
    }();
    return marks[static_cast<size_t>(index)];
}

QToolButton* makeButton(QWidget* parent, ButtonGlyph glyph, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setIcon(ButtonGlyphIcon(glyph));
    b->setIconSize(QSize(14, 14));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(20, 20);
    b->setToolTip(hint);
    return b;
}

TColorPanel* makeDisplayPanel(QWidget* parent, TTimeEdit*& text, int32_t divider, QColor ink)
{
    auto* panel = new TColorPanel(parent);
    panel->SetColor(0x000000);
    panel->SetBevelOuter(TBevelCut::bvLowered);
    panel->SetBevelWidth(1);
    panel->Setdepth(2);
    text = new TTimeEdit(panel);
    text->SetTDivider(divider);
    QFont f = text->font();
    f.setBold(true);
    text->setFont(f);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, ink);
    text->setPalette(pal);
    text->setAlignment(Qt::AlignCenter);
    auto* box = new QHBoxLayout(panel);
    box->setContentsMargins(2, 1, 2, 1);
    box->addWidget(text);
    return panel;
}

}

TFramePtr::TFramePtr(QWidget* parent)
    : QWidget(parent)
{
    m_model = new FrameEventModel(this, m_events);
    m_ownEvents.SetObserver(this);

    ColorPanel1 = new TColorPanel(this);
    ColorPanel1->SetColor(0x404040);
    ColorPanel1->SetBevelOuter(TBevelCut::bvNone);

    Panel1 = new QWidget(ColorPanel1);
    Panel1->setFixedHeight(22);

    tbsel = new TColorPanel(Panel1);
    tbsel->SetColor(0x808000);
    tbsel->SetBevelOuter(TBevelCut::bvNone);
    BtsStart = makeButton(tbsel, ButtonGlyph::ClipStart, QStringLiteral("Začátek střihu"));
    BtsStop = makeButton(tbsel, ButtonGlyph::ClipStop, QStringLiteral("Konec střihu"));
    SelNone = makeButton(tbsel, ButtonGlyph::ClipNone, QStringLiteral("Zrušit střih"));
    {
        auto* row = new QHBoxLayout(tbsel);
        row->setContentsMargins(1, 1, 1, 1);
        row->setSpacing(0);
        row->addWidget(BtsStart);
        row->addWidget(BtsStop);
        row->addSpacing(6);
        row->addWidget(SelNone);
    }
    tbsel->resize(tbsel->sizeHint());
    tbsel->setVisible(false);

    TB = new QWidget(Panel1);
    ToolButton7 = makeButton(TB, ButtonGlyph::ToStart, QStringLiteral("Na začátek záznamu"));
    ToolButton9 = makeButton(TB, ButtonGlyph::ToClipStart, QString());
    ToolButton8 = makeButton(TB, ButtonGlyph::FastForward, QString());
    ToolButton6 = makeButton(TB, ButtonGlyph::StepBack, QString());
    ColorPanel3 = makeDisplayPanel(TB, Framedisp, 0, QColor(255, 255, 0));
    ColorPanel3->setFixedSize(48, 20);
    BtPlay = makeButton(TB, ButtonGlyph::Play, QStringLiteral("Přehrávání  START/STOP"));
    BtPlay->setCheckable(true);
    ToolButton1 = makeButton(TB, ButtonGlyph::FastForward, QString());
    ToolButton10 = makeButton(TB, ButtonGlyph::ToClipStop, QString());
    ToolButton5 = makeButton(TB, ButtonGlyph::ToEnd, QString());
    ToolButton8->setVisible(false);
    ToolButton6->setVisible(false);
    ToolButton1->setVisible(false);
    {
        auto* row = new QHBoxLayout(TB);
        row->setContentsMargins(0, 1, 0, 1);
        row->setSpacing(0);
        for (QWidget* w : std::initializer_list<QWidget*> { ToolButton7, ToolButton9, ToolButton8, ToolButton6, ColorPanel3, BtPlay, ToolButton1, ToolButton10, ToolButton5 })
            row->addWidget(w);
    }

    spc = new QWidget(Panel1);
    timeDisp = makeDisplayPanel(spc, TimeEdit1, 5, QColor(0, 255, 0));
    timeDisp->setFixedSize(64, 20);
    timeDisp->move(0, 1);

    Panel2 = new QWidget(ColorPanel1);
    btiwUp = makeButton(Panel2, ButtonGlyph::Wider, QString());
    btiwDown = makeButton(Panel2, ButtonGlyph::Narrower, QString());
    for (QToolButton* b : { btiwUp, btiwDown }) {
        b->setFixedSize(14, 20);
        b->setIconSize(QSize(12, 12));
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(100);
    }
    {
        auto* column = new QVBoxLayout(Panel2);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(btiwUp);
        column->addWidget(btiwDown);
        column->addStretch();
    }

    Frames = new FrameList(this, ColorPanel1);
    Frames->setModel(m_model);
    Frames->setItemDelegate(new FrameDelegate(this));
    Frames->setViewMode(QListView::ListMode);
    Frames->setFlow(QListView::TopToBottom);
    Frames->setWrapping(true);
    Frames->setResizeMode(QListView::Adjust);
    Frames->setUniformItemSizes(true);
    Frames->setSpacing(0);
    Frames->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Frames->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Frames->setFrameShape(QFrame::NoFrame);
    Frames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    {
        QPalette pal = Frames->palette();
        pal.setColor(QPalette::Base, ToQColor(kListColor));
        pal.setColor(QPalette::Text, QColor(255, 255, 0));
        Frames->setPalette(pal);
    }
    {
        auto* body = new QHBoxLayout;
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(0);
        body->addWidget(Panel2);
        body->addWidget(Frames, 1);
        auto* column = new QVBoxLayout(ColorPanel1);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(Panel1);
        column->addLayout(body, 1);
    }

    Timer = new QTimer(this);
    Timer->setInterval(100);

    connect(BtsStart, &QToolButton::clicked, this, &TFramePtr::btsStartClick);
    connect(BtsStop, &QToolButton::clicked, this, &TFramePtr::btsStopClick);
    connect(SelNone, &QToolButton::clicked, this, &TFramePtr::SelNoneClick);
    connect(ToolButton7, &QToolButton::clicked, this, &TFramePtr::BitBtn1Click);
    connect(ToolButton9, &QToolButton::clicked, this, &TFramePtr::BitBtn4Click);
    connect(ToolButton10, &QToolButton::clicked, this, &TFramePtr::BitBtn3Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TFramePtr::BitBtn2Click);
    connect(BtPlay, &QToolButton::clicked, this, [this] { BtPlayClick(BtPlay); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(ToolButton8); });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(ToolButton1); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton6Click(ToolButton6); });
    for (QToolButton* b : { BtPlay, ToolButton8, ToolButton1, ToolButton6 })
        b->installEventFilter(this);
    connect(btiwDown, &QToolButton::clicked, this, &TFramePtr::btiwDownClick);
    connect(btiwUp, &QToolButton::clicked, this, &TFramePtr::btiwUpClick);
    connect(Timer, &QTimer::timeout, this, &TFramePtr::TimerTimer);
    connect(Frames->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_quiet)
            Panel1Click();
    });

    Silent = false;
    Update();
    FrameResize();
}

TFramePtr::~TFramePtr()
{
    // The list view may still ask its model while the children go.
    if (m_events->Observer() == this)
        m_events->SetObserver(nullptr);
    m_ownEvents.SetObserver(nullptr);
    m_model->setEvents(nullptr);
}

int32_t TFramePtr::FrameCount() const { return m_model->count(); }

void TFramePtr::SetFrameCount(int32_t Value)
{
    setCurrentQuietly(0);
    m_events->Resize(std::max(Value, 0));
}

int32_t TFramePtr::Position() const
{
    const QModelIndex current = Frames->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFramePtr::setCurrentQuietly(int32_t row)
{
    m_quiet = true;
    const QModelIndex index = row >= 0 && row < m_model->count() ? m_model->index(row) : QModelIndex();
    Frames->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_quiet = false;
}

void TFramePtr::SetPosition(int32_t Value)
{
    int32_t v = std::max(Value, 0);
    if (v >= FrameCount())
        v = FrameCount() - 1;
    setCurrentQuietly(v);
    if (v >= 0)
        Frames->scrollTo(m_model->index(v));
    TimeEdit1->SetTimeValue(v);
    Framedisp->SetTimeValue(v);
    if (OnChange)
        OnChange(this);
    if (!Silent) {
        if (m_track)
            m_track->SetFrame(v);
        if (OnChangePos)
            OnChangePos(this, v);
    }
}

void TFramePtr::SetPositionSilent(int32_t Frame)
{
    Silent = true;
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore { Silent };
    SetPosition(Frame);
}

int32_t TFramePtr::SelStart() const
{
    const QItemSelectionModel* sel = Frames->selectionModel();
    int32_t i = Position();
    while (i >= 0 && sel->isSelected(m_model->index(i)))
        --i;
    return i + 1;
}

int32_t TFramePtr::SelStop() const
{
    const QItemSelectionModel* sel = Frames->selectionModel();
    int32_t i = Position();
    while (i >= 0 && i < FrameCount() && sel->isSelected(m_model->index(i)))
        ++i;
    return i - 1;
}

void TFramePtr::SetSelStart(int32_t Value)
{
    int32_t v = std::max(Value, 0);
    if (v >= FrameCount())
        v = FrameCount() - 1;
    if (SelStopValue < v)
        SetSelStop(v);
    SelStartValue = v;
    BtsStart->setText(Framedisp->text());
    BtsStart->setToolTip(Framedisp->text());
    repaintList();
}

void TFramePtr::SetSelStop(int32_t Value)
{
    int32_t v = std::max(Value, 0);
    if (v >= FrameCount())
        v = FrameCount() - 1;
    if (v < SelStartValue)
        SetSelStart(v);
    SelStopValue = v;
    BtsStop->setText(Framedisp->text());
    BtsStop->setToolTip(Framedisp->text());
    repaintList();
}

void TFramePtr::SetClipStart(int32_t Value)
{
    int32_t v = std::max(Value, 0);
    if (v >= FrameCount())
        v = FrameCount() - 1;
    if (m_clipStop < v)
        SetClipStop(v);
    m_clipStart = v;
    BtsStart->setText(Framedisp->text());
    BtsStart->setToolTip(Framedisp->text());
    repaintList();
    if (!Silent && m_clipping && OnClip)
        OnClip(this, m_clipStart, m_clipStop);
}

void TFramePtr::SetClipStop(int32_t Value)
{
    int32_t v = std::max(Value, 0);
    if (v >= FrameCount())
        v = FrameCount() - 1;
    if (v < m_clipStart)
        SetClipStart(v);
    m_clipStop = v;
    BtsStop->setText(Framedisp->text());
    BtsStop->setToolTip(Framedisp->text());
    repaintList();
    if (!Silent && m_clipping && OnClip)
        OnClip(this, m_clipStart, m_clipStop);
}

void TFramePtr::SetClipRange(int32_t Start, int32_t Stop)
{
    TClipEvent saved = std::move(OnClip);
    OnClip = nullptr;
    struct Restore {
        TClipEvent& event;
        TClipEvent& saved;
        ~Restore() { event = std::move(saved); }
    } restore { OnClip, saved };
    SetClipStart(Start);
    SetClipStop(Stop);
}

void TFramePtr::Setclipping(bool Value)
{
    m_clipping = Value;
    tbsel->setVisible(Value);
    if (!Value) {
        SetClipStart(-1);
        SetClipStop(-1);
    }
    Update();
}

void TFramePtr::SetItemWidth(int32_t Value)
{
    m_itemWidth = std::clamp(Value, 3, 24);
    Update();
}

void TFramePtr::SetTrack(TFrameTrack* Track)
{
    m_track = Track;
    Update();
}

void TFramePtr::Update()
{
    update();
    Silent = false;
    m_itemWidth = std::max(m_itemWidth, 3);
    // The list lays its items out column after column, ItemWidth apart.
    if (Frames->gridSize() != QSize(m_itemWidth, 24))
        Frames->setGridSize(QSize(m_itemWidth, 24));
    repaintList();
}

void TFramePtr::repaintList() { Frames->viewport()->update(); }

void TFramePtr::SetEvents(TFrameEvents* Events)
{
    if (!Events || Events == &m_ownEvents) {
        backToOwnEvents();
        return;
    }
    if (Events == m_events)
        return;
    if (TFrameEventsObserver* other = Events->Observer())
        other->EventsGone();
    if (m_events->Observer() == this)
        m_events->SetObserver(nullptr);
    const bool sameCount = Events->Count() == m_events->Count();
    if (!sameCount) {
        m_quiet = true;
        m_model->beginReset();
    }
    m_events = Events;
    m_model->setEvents(m_events);
    if (!sameCount) {
        m_model->endReset();
        m_quiet = false;
        setCurrentQuietly(0);
    }
    m_events->SetObserver(this);
    repaintList();
}

void TFramePtr::backToOwnEvents()
{
    if (m_events == &m_ownEvents)
        return;
    if (m_events->Observer() == this)
        m_events->SetObserver(nullptr);
    // The own list takes the same texts, so the rows stay as they are.
    m_ownEvents.SetObserver(nullptr);
    m_ownEvents.Replace(m_events->Texts());
    m_events = &m_ownEvents;
    m_model->setEvents(m_events);
    m_ownEvents.SetObserver(this);
    repaintList();
}

void TFramePtr::EventsReplacing()
{
    m_quiet = true;
    m_model->beginReset();
}

void TFramePtr::EventsReplaced()
{
    m_model->endReset();
    m_quiet = false;
    setCurrentQuietly(0);
    repaintList();
}

void TFramePtr::EventsResizing(int32_t OldCount, int32_t NewCount)
{
    m_quiet = true;
    m_model->beginResize(OldCount, NewCount);
}

void TFramePtr::EventsResized(int32_t OldCount, int32_t NewCount)
{
    m_model->endResize(OldCount, NewCount);
    m_quiet = false;
}

void TFramePtr::EventsEdited() { repaintList(); }

void TFramePtr::EventsGone() { backToOwnEvents(); }

void TFramePtr::LoadEventsFromFile(const std::filesystem::path& FileName)
{
    if (!FileName.empty())
        EventFileName = FileName;
    m_events->LoadFromFile(EventFileName);
}

void TFramePtr::LoadEventsFromStream(platform::Stream& Stream)
{
    m_events->LoadFromStream(Stream);
}

std::string TFramePtr::GetCurrentEvent() const
{
    if (FrameCount() == 0)
        return {};
    const int32_t i = std::clamp(Position(), 0, FrameCount() - 1);
    return m_model->text(i);
}

std::string TFramePtr::GetFrameEvent(int32_t Index) const
{
    return m_events->GetFrameEvent(Index);
}

void TFramePtr::CleanEvents()
{
    m_events->CleanEvents();
}

void TFramePtr::btsStartClick() { SetClipStart(Position()); }
void TFramePtr::btsStopClick() { SetClipStop(Position()); }

void TFramePtr::SelNoneClick()
{
    SetClipStart(-1);
    SetClipStop(-1);
}

void TFramePtr::BitBtn1Click()
{
    SetPosition(0);
    Frames->setFocus();
}

void TFramePtr::BitBtn4Click()
{
    if (m_clipStart >= 0)
        SetPosition(m_clipStart);
    Frames->setFocus();
}

void TFramePtr::BitBtn3Click()
{
    if (m_clipStop >= 0)
        SetPosition(m_clipStop);
    Frames->setFocus();
}

void TFramePtr::BitBtn2Click()
{
    SetPosition(m_track ? m_track->GetSlideCount() - 1 : FrameCount() - 1);
    Frames->setFocus();
}

void TFramePtr::BtPlayClick(QObject*)
{
    if (OnPlay)
        OnPlay(this, 1, Position(), m_clipStart, m_clipStop, BtPlay->isChecked());
}

void TFramePtr::ToolButton8Click(QObject*)
{
    if (OnPlay)
        OnPlay(this, 2, Position(), m_clipStart, m_clipStop, BtPlay->isChecked());
}

void TFramePtr::ToolButton1Click(QObject*)
{
    if (OnPlay)
        OnPlay(this, 3, Position(), m_clipStart, m_clipStop, BtPlay->isChecked());
    Frames->setFocus();
}

void TFramePtr::ToolButton6Click(QObject* Sender)
{
    // Only the repeat steps back; the click on release does nothing.
    if (Sender == Timer)
        SetPosition(Position() - 1);
}

void TFramePtr::btiwDownClick() { SetItemWidth(m_itemWidth - 1); }
void TFramePtr::btiwUpClick() { SetItemWidth(m_itemWidth + 1); }

void TFramePtr::Panel1Click()
{
    const int32_t index = Position();
    SetPosition(index <= 0 ? 0 : index);
    if (OnSelect)
        OnSelect(Frames);
}

void TFramePtr::FramesMouseDown()
{
    if (FrmOndown)
        FrmOndown(Frames);
}

void TFramePtr::FramesMouseUp()
{
    if (!Silent && OnSelect)
        OnSelect(Frames);
}

void TFramePtr::FramesEnter() { Update(); }

void TFramePtr::FrameResize()
{
    Update();
    const int32_t free = (width() - tbsel->width() - TB->sizeHint().width()) / 2 + timeDisp->width() - 52;
    const int32_t spcWidth = std::max(free, timeDisp->width() + 4);
    ColorPanel1->setGeometry(rect());
    const int32_t tbWidth = TB->sizeHint().width();
    spc->setGeometry(width() - spcWidth, 0, spcWidth, 22);
    TB->setGeometry(width() - spcWidth - tbWidth, 0, tbWidth, 22);
    tbsel->move(0, 0);
    Panel2->setFixedWidth(btiwUp->width());
}

void TFramePtr::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

void TFramePtr::clickHold(QToolButton* button, QObject* sender)
{
    if (button == BtPlay)
        BtPlayClick(sender);
    else if (button == ToolButton8)
        ToolButton8Click(sender);
    else if (button == ToolButton1)
        ToolButton1Click(sender);
    else if (button == ToolButton6)
        ToolButton6Click(sender);
}

void TFramePtr::BtPlayMouseDown(QToolButton* Sender)
{
    RepeatButton = Sender;
    Timer->setInterval(100);
    Timer->start();
    RepeatCount = -5;
    clickHold(Sender, Timer);
}

void TFramePtr::TimerTimer()
{
    if (RepeatCount > 0 && RepeatButton)
        clickHold(RepeatButton, Timer);
    if (RepeatCount == 20)
        Timer->setInterval(20);
    ++RepeatCount;
}

void TFramePtr::BtPlayMouseUp()
{
    RepeatButton = nullptr;
    Timer->stop();
}

bool TFramePtr::eventFilter(QObject* watched, QEvent* event)
{
    // Filters see the events of disabled buttons too.
    const bool enabled = static_cast<QWidget*>(watched)->isEnabled();
    if (enabled && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress)
                BtPlayMouseDown(static_cast<QToolButton*>(watched));
            else
                BtPlayMouseUp();
        }
    }
    return false;
}

void TFramePtr::FramesDrawItem(QPainter& Canvas, int32_t Index, const QRect& Rect, bool Selected)
{
    if (!isEnabled() || Index < 0 || Index >= FrameCount())
        return;
    TColor color = kListColor;
    if (Selected)
        color |= 0x818111;
    if (m_clipStart <= Index && Index <= m_clipStop)
        color ^= 0x334400;
    Canvas.fillRect(Rect, ToQColor(color));

    const QPoint markAt(Rect.left() + m_itemWidth / 4 - 1, Rect.top());
    if (Index == m_clipStart) {
        Canvas.drawImage(markAt, markImage(6));
    } else if (Index == m_clipStop) {
        Canvas.drawImage(markAt, markImage(7));
    } else if (Index % 5 != 0) {
        Canvas.drawImage(markAt, markImage(1));
    } else {
        Canvas.drawImage(markAt, markImage(0));
        if ((Index / 5) % 10 == 0)
            Canvas.drawImage(markAt, markImage(3));
        if ((Index / 5) % 60 == 0)
            Canvas.drawImage(markAt, markImage(4));
    }

    auto band = [&](int y, TColor c) {
        Canvas.fillRect(QRect(Rect.left(), Rect.top() + y, Rect.width(), 3), ToQColor(c));
    };
    TFrameMarks slide;
    if (m_track && m_track->GetFrameMarks(Index, slide)) {
        TFrameMarks prev;
        const bool hasPrev = m_track->GetFrameMarks(Index - 1, prev);
        if (hasPrev && prev.Phase != slide.Phase)
            band(7, 0xFFFFFF);
        if (hasPrev && !SamePoint3D(prev.Position, slide.Position))
            band(7, 0x0000FF);
        band(9, (slide.State & 1) ? 0xFFFF00 : 0x808000);
        if (slide.HasPose)
            band(13, 0x00FFFF);
        if (slide.MotorPower != 0)
            band(16, 0x0000FF);
        if (slide.HasMotor)
            band(16, 0x00FF00);
    }
    const std::string& text = m_model->text(Index);
    if (!text.empty()) {
        static constexpr std::array<TColor, 9> EventColors = { 0x0000FF, 0x00FF40, 0x00FF80, 0x00FFA0, 0x00A0FF, 0x0080FF, 0x0040FF, 0x4020FF, 0xA000FF };
        band(19, EventColors[(static_cast<uint8_t>(text[0]) * 2u) % 9u]);
    }
}

}
