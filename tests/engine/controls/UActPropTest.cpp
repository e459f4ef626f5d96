#include "engine/controls/UActProp.h"

#include "engine/core/actors/Actors.h"
#include "engine/controls/ColorPanel.h"
#include "engine/controls/DSpin.h"
#include "tests/support/ActorFixture.h"

#include <QAction>
#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace engine;

namespace {

struct PropFixture {
    std::unique_ptr<tactor> actor = testsupport::makeWalker(3);
    TActorProp prop;
    int changes = 0;

    PropFixture()
    {
        prop.OnChange = [this](QObject*) { ++changes; };
        prop.SetActor(actor.get());
    }

    void clickPreset(const QString& text)
    {
        const QList<QListWidgetItem*> found = prop.ListBox1->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        prop.ListBox1->setCurrentItem(found.front());
        emit prop.ListBox1->itemClicked(found.front());
    }
};

}

TEST(ActorProp, DepthPresetMovesTheActorAndEveryBone)
{
    PropFixture f;
    TPoint3D end;
    f.actor->MoveStart(300, -200, end, 0);
    f.prop.Update();

    f.clickPreset(QStringLiteral("15"));

    EXPECT_EQ(f.prop.PosZ->value(), 1500);
    EXPECT_EQ(f.prop.PosZ->disp->Caption().trimmed(), QStringLiteral("15.0"));
    EXPECT_EQ(f.actor->Start.Z, 1500);
    for (tgobject* entry : f.actor->Bones)
        EXPECT_EQ(entry->Start.Z, 1500);
    // The rest of the position stays where it was.
    EXPECT_EQ(f.actor->Start.X, 300);
    EXPECT_EQ(f.actor->Start.Y, -200);
    EXPECT_EQ(f.changes, 1);
}

TEST(ActorProp, ShowsTheActorWithoutFiringOnChange)
{
    PropFixture f;
    TPoint3D end;
    f.actor->SetDepth(700);
    f.actor->MoveStart(1234, -560, end, 700);
    f.actor->Size = 75;
    f.actor->SelectPhase(2);
    f.actor->Flags = 1 | 32;
    f.actor->TrackKind = tkFground;
    f.prop.SetActor(f.actor.get());

    ASSERT_EQ(f.prop.Views->count(), 3);
    EXPECT_EQ(f.prop.Views->item(0)->text(), QStringLiteral(" *0"));
    EXPECT_EQ(f.prop.Views->item(2)->text(), QStringLiteral(" *2"));
    EXPECT_EQ(f.prop.Views->currentRow(), 2);
    EXPECT_EQ(f.prop.PosX->value(), 1234);
    EXPECT_EQ(f.prop.PosY->value(), -560);
    EXPECT_EQ(f.prop.PosZ->value(), 700);
    EXPECT_EQ(f.prop.pSize->value(), 75);
    EXPECT_EQ(f.prop.pSize->disp->Caption().trimmed(), QStringLiteral("1.50"));
    EXPECT_TRUE(f.prop.AcVisible->isChecked());
    EXPECT_TRUE(f.prop.BTfLIP->isChecked());
    EXPECT_TRUE(f.prop.Fground1->isChecked());
    EXPECT_EQ(f.changes, 0);
}

TEST(ActorProp, SpinnersMoveAndSizeTheActor)
{
    PropFixture f;
    f.prop.PosX->Setvalue(-4000);
    f.prop.PosY->Setvalue(250);
    f.prop.pSize->Setvalue(100);
    f.prop.PosXChange();
    EXPECT_EQ(f.actor->Start.X, -4000);
    EXPECT_EQ(f.actor->Start.Y, 250);
    EXPECT_EQ(f.actor->Size, 100);
    EXPECT_EQ(f.changes, 1);
}

TEST(ActorProp, VisibilityAndMirrorButtonsRespectTheLock)
{
    struct Case {
        int16_t flags;
        bool visible, mirrored;
        int16_t expected;
    };
    const Case cases[] = {
        { 1, false, false, 0 },
        { 1, true, true, 1 | 32 },
        { 0, true, false, 1 },
        // A locked flags word keeps its bits.
        { static_cast<int16_t>(0x8000 | 1), false, true, static_cast<int16_t>(0x8000 | 1) },
    };
    for (const Case& c : cases) {
        PropFixture f;
        f.actor->Flags = c.flags;
        f.prop.Update();
        f.prop.AcVisible->setChecked(c.visible);
        f.prop.BTfLIP->setChecked(c.mirrored);
        f.prop.AcVisibleClick();
        EXPECT_EQ(f.actor->Flags, c.expected) << c.flags << " " << c.visible << " " << c.mirrored;
        EXPECT_EQ(f.changes, 1);
    }
}

TEST(ActorProp, PhaseListSelectsThePhase)
{
    PropFixture f;
    f.prop.Views->setCurrentRow(1);
    emit f.prop.Views->itemClicked(f.prop.Views->item(1));
    EXPECT_EQ(f.actor->Phase, 1);
    EXPECT_EQ(f.changes, 1);
}

TEST(ActorProp, TrackKindMenu)
{
    PropFixture f;
    f.prop.Bkground1->trigger();
    EXPECT_EQ(f.actor->TrackKind, tkBkground);
    EXPECT_TRUE(f.prop.Bkground1->isChecked());
    EXPECT_EQ(f.changes, 1);

    // A kind out of range shows as the nearest one and fires nothing.
    f.actor->TrackKind = 9;
    f.prop.Update();
    EXPECT_EQ(f.actor->TrackKind, tkFground);
    EXPECT_TRUE(f.prop.Fground1->isChecked());
    EXPECT_EQ(f.changes, 1);
}

TEST(ActorProp, LockButton)
{
    PropFixture f;
    f.prop.AcLock->setChecked(true);
    f.prop.AcLockClick();
    EXPECT_TRUE(f.actor->IsLocked());
    f.actor->HandlesShown = false;
    f.prop.AcLock->setChecked(false);
    f.prop.AcLockClick();
    EXPECT_FALSE(f.actor->IsLocked());
    EXPECT_TRUE(f.actor->HandlesShown);
    EXPECT_EQ(f.changes, 2);
}

TEST(ActorProp, WithoutAnActorNothingHappens)
{
    TActorProp prop;
    int changes = 0;
    prop.OnChange = [&changes](QObject*) { ++changes; };
    prop.SetActor(nullptr);
    prop.PosXChange();
    prop.AcVisibleClick();
    prop.AcLockClick();
    prop.Fground1->trigger();
    prop.ListBox1->setCurrentRow(3);
    prop.ListBox1Click();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(prop.Views->count(), 0);
}
