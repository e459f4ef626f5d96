#pragma once
// The bone list frame: the bones of one actor as an owner-drawn list (the
// entries come from engine/core/edit/UvectListItems.h), with a tool bar to
// add and delete bones and to lock a bone or its length, and a small display
// of the selected bone. Lock marks drawn in the entries flip the locks with
// a click. Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QListWidget;
class QToolButton;
class QFrame;

namespace engine {

class TColorPanel;
class tactor;
class tvect;

// What the frame shows and allows.
enum TvlModeFlag : uint16_t {
    MdToolbar = 1 << 0,
    MdAddDel = 1 << 1,
    MdLockVect = 1 << 2,
    MdLocklen = 1 << 3,
    mdHideList = 1 << 4,
    md4 = 1 << 5,
    md5 = 1 << 6,
    md6 = 1 << 7,
    md7 = 1 << 8,
};
using TvlMode = uint16_t;

// The x where the length lock mark sits with and without the bone lock
// column.
inline constexpr int32_t kVectIconColumnWide = 28;
inline constexpr int32_t kVectIconColumnNarrow = 2;
inline constexpr int kVectItemHeight = 26;

class TVectList : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TVectList* Sender)>;
    using TActorEvent = std::function<void(tactor* Sender)>;

    explicit TVectList(QWidget* parent = nullptr);
    ~TVectList() override;

    TvlMode Mode() const { return m_mode; }
    // Shows the tool bar and its buttons, the list and the bone lock column
    // as the mode says; then lists the actor again.
    void SetMode(TvlMode Value);
    bool FullEdit() const { return false; }
    // Whatever the value: the tool bar, adding and deleting, and both locks.
    void SetFullEdit(bool Value);

    tactor* Actor() const { return m_actor; }
    // Lists the actor's bones; the selected row stays.
    void SetActor(tactor* Actor);
    // The bone of the selected entry, or nullptr.
    tvect* GetSelected() const;
    void Refresh();
    // Selects the bone's entry and shows its locks; " ---- " for a bone not
    // listed.
    void SelectVect(tvect* Vector);
    // The bone shown in each entry, in list order.
    const std::vector<tvect*>& Listed() const { return m_listed; }
    int32_t IconColumn() const { return m_iconColumn; }

    // A bone was chosen or a lock flipped in the list.
    TNotifyEvent OnChange;
    // The add and delete buttons, with the actor.
    TActorEvent AddVect;
    TActorEvent DelVect;

    // Handlers of the frame's controls.
    void TBLockVectClick();
    void TbLockLenClick();
    void TbAddClick();
    void TBDelClick();
    // A click on the list at x within the entry: selects it, and in a lock
    // mark's zone (as the press found it) flips that lock.
    void VListClick();

    QWidget* TBar = nullptr;
    QToolButton* TbAdd = nullptr;
    QToolButton* TBDel = nullptr;
    QFrame* tbs = nullptr;
    QToolButton* TBLockVect = nullptr;
    QToolButton* TbLockLen = nullptr;
    TColorPanel* Displ = nullptr;
    QListWidget* VList = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ItemDelegate;

    int32_t indexOf(const tvect* bone) const;
    void showLocks(const tvect* bone);

    tactor* m_actor = nullptr;  // not owned
    TvlMode m_mode = 0;
    int32_t m_iconColumn = kVectIconColumnNarrow;
    std::vector<tvect*> m_listed;
    // The zones the last press fell in.
    bool m_lengthZone = false;
    bool m_vectZone = false;
    bool m_pressed = false;
};

}
