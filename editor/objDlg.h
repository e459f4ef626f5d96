#pragma once
// The layout designer's window: a selection box that moves and sizes a
// target control on a grid, four number fields for the target's position
// and size, the parameters of a skinned button, and three pages with a
// picture, a slider and a track bar to design on. The target is never given
// in Snipwright, so the window shows but edits nothing there. Main thread
// only.

#include "editor/QjControl.h"
#include "engine/controls/pothorizPn.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QSlider;
class QSpinBox;
class QTabWidget;
class TScBox;

class TForm3 : public QWidget {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* Image2 = nullptr;
    engine::TPotenciometr* Potenciometr1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* Panel1 = nullptr;
    TScBox* ScB = nullptr;
    QSpinBox* posx = nullptr;
    QSpinBox* posy = nullptr;
    QSpinBox* posw = nullptr;
    QSpinBox* posh = nullptr;
    TQjButtonDesigner QjButtonDesigner1;
    engine::TImageList ImageList1;

    // The box moved: the fields show the target's bounds.
    void ScBMove(QObject* Sender, int32_t X, int32_t Y, int32_t Mode);
    // A field changed: the target takes the fields' bounds and the box.
    void posxChange();

private:
    // The control the window edits; never set.
    QPointer<QWidget> Target;
    // On once the fields show the target, so that their own changes apply.
    bool m_updating = false;
};

// Makes the designer window, without parent, and shows it. The caller (the
// program's main) keeps it until the end.
std::unique_ptr<TForm3> OpenDesigner();
// Opens the designer when the program's first argument is exactly
// "designing"; any other start leaves it closed (null).
std::unique_ptr<TForm3> OpenDesignerWhenAsked(const QStringList& Arguments);
