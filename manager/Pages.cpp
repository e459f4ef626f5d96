#include "manager/Pages.h"

#include <QEvent>

namespace manager {

TPages::TPages(QObject* owner)
    : QObject(owner)
{
}

QWidget* TPages::GetPanel(int32_t Index) const
{
    if (Index < 0 || Index > MaxPages)
        return nullptr;
    return m_panels[static_cast<size_t>(Index)];
}

void TPages::SetPanel(int32_t Index, QWidget* Value)
{
    if (Index < 0 || Index > MaxPages)
        return;
    if (Index == 0) {
        if (m_panels[0])
            m_panels[0]->removeEventFilter(this);
        m_panels[0] = Value;
        if (Value)
            Value->installEventFilter(this);
        for (int32_t i = 1; i <= MaxPages; ++i)
            if (QWidget* page = m_panels[static_cast<size_t>(i)])
                page->setParent(Value);
        return;
    }
    QWidget* main = m_panels[0];
    if (!main)
        return;
    m_panels[static_cast<size_t>(Index)] = Value;
    if (Value)
        Value->setParent(main);
}

void TPages::SetPageIndex(int32_t Value)
{
    for (int32_t i = 1; i <= MaxPages; ++i) {
        QWidget* page = m_panels[static_cast<size_t>(i)];
        if (!page)
            continue;
        if (i != Value) {
            page->setVisible(false);
            page->setGeometry(0, 0, 0, 0);
        }
    }
    m_pageIndex = Value;
    fillMainPanel();
    if (Value >= 1 && Value <= MaxPages)
        if (QWidget* page = m_panels[static_cast<size_t>(Value)])
            page->setVisible(true);
}

void TPages::fillMainPanel()
{
    if (m_pageIndex < 1 || m_pageIndex > MaxPages)
        return;
    QWidget* page = m_panels[static_cast<size_t>(m_pageIndex)];
    if (page && page->parentWidget())
        page->setGeometry(page->parentWidget()->rect());
}

bool TPages::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panels[0] && event->type() == QEvent::Resize)
        fillMainPanel();
    return QObject::eventFilter(watched, event);
}

}
