#include "editor/objDlg.h"

#include "editor/ScBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

QSpinBox* spinEdit(QWidget* parent, int top)
{
    auto* edit = new QSpinBox(parent);
    edit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    edit->setGeometry(8, top, 113, 22);
    return edit;
}

}

TForm3::TForm3(QWidget* parent)
    : QWidget(parent)
    , QjButtonDesigner1(this)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Form3"));
    resize(405, 203);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setFixedWidth(129);
    layout->addWidget(Panel1);
    // Placed beyond the panel's right edge: the box is there but not seen.
    ScB = new TScBox(Panel1);
    ScB->SetMode(ptnone);
    ScB->SetActive(false);
    ScB->SetPtSize(8);
    ScB->SetBoxRect({ 144, 8, 184, 40 });
    ScB->OnMove = [this](QObject* Sender, int32_t X, int32_t Y, int32_t Mode) { ScBMove(Sender, X, Y, Mode); };
    posx = spinEdit(Panel1, 8);
    posy = spinEdit(Panel1, 36);
    posw = spinEdit(Panel1, 64);
    posh = spinEdit(Panel1, 92);
    connect(posx, &QSpinBox::valueChanged, this, [this] { posxChange(); });
    connect(posy, &QSpinBox::valueChanged, this, [this] { posxChange(); });

    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);

    TabSheet1 = new QWidget;
    auto* sheet1 = new QVBoxLayout(TabSheet1);
    sheet1->setContentsMargins(0, 0, 0, 0);
    sheet1->setSpacing(0);
    Image2 = new QLabel(TabSheet1);
    sheet1->addWidget(Image2, 1);
    auto* sliders = new QWidget(TabSheet1);
    auto* sliderRows = new QVBoxLayout(sliders);
    sliderRows->setContentsMargins(4, 4, 4, 4);
    Potenciometr1 = new engine::TPotenciometr(sliders);
    Potenciometr1->SetMin(0);
    Potenciometr1->SetMax(100);
    Potenciometr1->SetPosition(20);
    Potenciometr1->setFixedHeight(19);
    sliderRows->addWidget(Potenciometr1);
    TrackBar1 = new QSlider(Qt::Horizontal, sliders);
    TrackBar1->setRange(0, 10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    sliderRows->addWidget(TrackBar1);
    sheet1->addWidget(sliders);
    PageControl1->addTab(TabSheet1, QStringLiteral("TabSheet1"));

    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet2, QStringLiteral("TabSheet2"));

    TabSheet3 = new QWidget;
    auto* sheet3 = new QVBoxLayout(TabSheet3);
    sheet3->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(TabSheet3);
    sheet3->addWidget(Image1);
    PageControl1->addTab(TabSheet3, QStringLiteral("TabSheet3"));
}

TForm3::~TForm3() = default;

void TForm3::ScBMove(QObject*, int32_t, int32_t, int32_t)
{
    if (!Target)
        return;
    m_updating = false;
    posx->setValue(Target->x());
    posy->setValue(Target->y());
    posw->setValue(Target->width());
    posh->setValue(Target->height());
    m_updating = true;
}

void TForm3::posxChange()
{
    if (!m_updating || !Target)
        return;
    Target->setGeometry(posx->value(), posy->value(), posw->value(), posh->value());
    ScB->Setlcontrol(Target);
}

std::unique_ptr<TForm3> OpenDesigner()
{
    auto designer = std::make_unique<TForm3>();
    // The program ends with its main window, as before.
    designer->setAttribute(Qt::WA_QuitOnClose, false);
    designer->show();
    return designer;
}

std::unique_ptr<TForm3> OpenDesignerWhenAsked(const QStringList& Arguments)
{
    if (Arguments.value(1) == QLatin1String("designing"))
        return OpenDesigner();
    return nullptr;
}
