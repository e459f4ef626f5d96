#pragma once
// A pager that turns up to twelve widgets into the pages of one main panel:
// the chosen page fills the main panel, the others are hidden with no size.
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

namespace manager {

class TPages : public QObject {
public:
    static constexpr int32_t MaxPages = 12;

    explicit TPages(QObject* owner = nullptr);

    int32_t PageCount() const { return m_pageCount; }
    void SetPageCount(int32_t Value) { m_pageCount = Value; }
    int32_t PageIndex() const { return m_pageIndex; }
    // 1..12 shows that page; any other value hides every page. The value is
    // stored in every case.
    void SetPageIndex(int32_t Value);

    // Index 0 is the main panel, 1..12 the pages; other indexes give nullptr.
    QWidget* GetPanel(int32_t Index) const;
    // The main panel takes every linked page in; a page set while there is no
    // main panel is dropped.
    void SetPanel(int32_t Index, QWidget* Value);
    QWidget* MainPanel() const { return GetPanel(0); }
    void SetMainPanel(QWidget* Value) { SetPanel(0, Value); }

protected:
    // Keeps the shown page filling the main panel.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillMainPanel();

    int32_t m_pageCount = 0;
    int32_t m_pageIndex = 0;
    // Entry 0 is the main panel. A page freed by its owner reads as nullptr.
    std::array<QPointer<QWidget>, MaxPages + 1> m_panels {};
};

}
