#include "manager/cssize.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace manager {

TCSize::TCSize(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setWindowTitle("CSize");
    seWidth = new QSpinBox(this);
    seWidth->setRange(kMinWidth, kMaxWidth);
    seWidth->setValue(300);
    seHeight = new QSpinBox(this);
    seHeight->setRange(kMinHeight, kMaxHeight);
    seHeight->setValue(200);
    auto* cancel = new QPushButton("Cancel", this);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Width", this), 0, 0);
    grid->addWidget(seWidth, 0, 1);
    grid->addWidget(new QLabel("Height", this), 1, 0);
    grid->addWidget(seHeight, 1, 1);
    grid->addWidget(cancel, 2, 0);
    grid->addWidget(ok, 2, 1);
    setFixedSize(208, 121);
}

int32_t TCSize::FrameWidth() const { return seWidth->value(); }
int32_t TCSize::FrameHeight() const { return seHeight->value(); }

void TCSize::SetFrameWidth(int32_t Value) { seWidth->setValue(std::clamp(Value, 16, 1024)); }
void TCSize::SetFrameHeight(int32_t Value) { seHeight->setValue(std::clamp(Value, 16, 800)); }

}
