#include "engine/controls/ZoScreen.h"

#include "engine/controls/ColorMenu.h"
#include "engine/controls/ColorPanel.h"
#include "engine/controls/Graph3DEdit.h"
#include "engine/controls/TapeServ.h"
#include "engine/controls/UvectList.h"
#include "engine/core/actors/Actors.h"
#include "engine/core/edit/ColorMenuColors.h"
#include "engine/core/geometry/DrawState.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/UTrack.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/Pictures.h"
#include "tests/support/ShotScene.h"
#include "tests/support/TempDir.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace testsupport;

namespace {

// Actors make edit points on this view.
void handlesOn(tp3d& view)
{
    view.Switches.NoHandles = false;
}

// An actor whose bone list holds itself and three bones in a chain.
std::unique_ptr<tactor> chainActor()
{
    auto actor = std::make_unique<tactor>("chain");
    tvect* parent = actor.get();
    for (int16_t id = 1; id <= 3; ++id)
        parent = parent->AddChild(std::make_unique<tvect>(parent, id, 0, 100, &actor->Bones));
    return actor;
}

std::vector<std::string> listTexts(const TVectList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.VList->count(); ++i)
        out.push_back(list.VList->item(i)->text().toStdString());
    return out;
}

uint32_t rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0x00FFFFFF;
}

CameraRecord key(int16_t cx)
{
    CameraRecord r;
    r.camera = { cx, -1000, 500, 200, 0, 0 };
    return r;
}

// A shot of two walkers over 8 frames with camera keys at 0 and 5.
std::filesystem::path writeShot(TempDir& dir)
{
    Scene scene;
    scene.tracks.push_back(walkingTrack("Kocka", 8, -300, 300, 300));
    scene.tracks.push_back(walkingTrack("Pes", 8, 400, -200, 200));
    scene.cameraCount = 8;
    scene.camera.assign(9, CameraRecord {});
    scene.camera[0] = key(0);
    scene.camera[5] = key(300);
    const std::filesystem::path folder = dir.file("Scena_Shot");
    writeSceneFolder(folder, folder.string(), scene);
    return folder;
}

// A screen served by a tape server with a shot loaded and the first track
// selected.
struct Served {
    TempDir dir;
    TZoScr screen;
    TTapeServer server;

    Served()
    {
        handlesOn(screen.Display()->Composer());
        screen.resize(640, 480);
        screen.show();
        server.SetScreen(&screen);
        server.LoadShot(writeShot(dir).string());
        server.BTape->setCurrentRow(0);
        server.BTapeClick();
    }
};

}

// ---------------------------------------------------------------- TGraph3D

// A disabled view, or one 5 pixels or less across, paints nothing, and
// paints again once it can.
TEST(Graph3D, DisabledOrTinyViewPaintsNothingUntilItCan)
{
    TGraph3D view;
    view.SetColor(0x00406080);
    view.Composer().SetActive(true);
    view.resize(120, 90);
    view.show();
    const auto painted = [&] {
        QImage* picture = view.Composer().ViewCanvas().image();
        picture->fill(0x00FF00FF);
        view.Repaint();
        return rgb(*view.Composer().ViewCanvas().image(), 2, 2) != 0x00FF00FFu;
    };
    EXPECT_TRUE(painted());
    view.setEnabled(false);
    EXPECT_FALSE(painted());
    view.setEnabled(true);
    EXPECT_TRUE(painted());
    EXPECT_EQ(rgb(*view.Composer().ViewCanvas().image(), 2, 2), 0x00806040u);
    view.Composer().ViewWidth = 5;
    view.Edit().Paint();
    view.Composer().ViewCanvas().image()->fill(0x00FF00FF);
    view.Edit().Paint();
    EXPECT_EQ(rgb(*view.Composer().ViewCanvas().image(), 2, 2), 0x00FF00FFu);
}

// The mouse reaches the view's own handlers only where no edit point takes
// it.
TEST(Graph3D, MouseBesideTheHandlesGoesToTheView)
{
    TGraph3D view;
    handlesOn(view.Composer());
    view.Composer().SetActive(true);
    view.resize(200, 150);
    view.show();
    tmpoint* p = view.Edit().NewPoint(nullptr, 255, 0, 0, 7, 0);
    view.Repaint();
    view.Composer().Depth = 0;
    const QPoint at(view.Composer().ScreenX(0), view.Composer().ScreenY(0));
    std::vector<std::string> heard;
    view.OnMouseDown = [&](TGraph3D*, TMouseButton, uint32_t, int32_t, int32_t) { heard.push_back("view down"); };
    view.OnMouseUp = [&](TGraph3D*, TMouseButton, uint32_t, int32_t, int32_t) { heard.push_back("view up"); };
    view.OnMPointDown = [&](tmpoint* s, int32_t, int32_t, int32_t, int32_t, TMouseButton, uint32_t) {
        heard.push_back(s == p ? "point down" : "other");
    };
    view.OnMPointUp = [&](tmpoint*, int32_t, int32_t, int32_t, int32_t, TMouseButton, uint32_t) { heard.push_back("point up"); };
    QTest::mouseClick(&view, Qt::LeftButton, {}, at);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at + QPoint(40, 40));
    EXPECT_EQ(heard, (std::vector<std::string> { "point down", "point up", "view down", "view up" }));
}

// --------------------------------------------------------------- TVectList

// The bones 1..3 of a 4-entry bone list; a locked bone is left out unless
// the bone locks are shown; the selection stays when the list is refilled.
TEST(VectList, ListsTheBonesAndLeavesLockedOnesOut)
{
    std::unique_ptr<tactor> actor = chainActor();
    TVectList list;
    list.SetActor(actor.get());
    EXPECT_EQ(listTexts(list), (std::vector<std::string> { "[1]", "[2]", "[3]" }));
    list.VList->setCurrentRow(1);
    actor->Bones[2]->ChangeFlag(kBoneLocked, true);
    list.Refresh();
    EXPECT_EQ(listTexts(list), (std::vector<std::string> { "[1]", "[3]" }));
    EXPECT_EQ(list.GetSelected(), actor->Bones[3]);
    list.SetMode(MdLockVect);
    EXPECT_EQ(listTexts(list), (std::vector<std::string> { "[1]", "[2]", "[3]" }));
    EXPECT_EQ(list.IconColumn(), kVectIconColumnWide);
}

// The mode shows the tool bar and its buttons; FullEdit sets the full mode
// whatever it is given.
TEST(VectList, ModeShowsTheControls)
{
    TVectList list;
    list.show();
    list.SetMode(MdToolbar | MdLocklen);
    EXPECT_TRUE(list.TBar->isVisible());
    EXPECT_FALSE(list.TbAdd->isVisible());
    EXPECT_FALSE(list.TBLockVect->isVisible());
    EXPECT_TRUE(list.TbLockLen->isVisible());
    EXPECT_EQ(list.IconColumn(), kVectIconColumnNarrow);
    list.SetMode(mdHideList);
    EXPECT_FALSE(list.TBar->isVisible());
    EXPECT_FALSE(list.VList->isVisible());
    list.SetFullEdit(false);
    EXPECT_EQ(list.Mode(), MdToolbar | MdAddDel | MdLockVect | MdLocklen);
    EXPECT_TRUE(list.TbAdd->isVisible());
    EXPECT_TRUE(list.TBLockVect->isVisible());
}

// Clicks in an entry's lock marks flip the locks; the buttons follow, and a
// locked bone's length lock cannot be flipped.
TEST(VectList, ClicksOnTheLockMarksFlipTheLocks)
{
    std::unique_ptr<tactor> actor = chainActor();
    TVectList list;
    list.SetMode(MdLockVect | MdLocklen | MdToolbar);
    list.resize(160, 200);
    list.show();
    list.SetActor(actor.get());
    int changes = 0;
    list.OnChange = [&](TVectList*) { ++changes; };
    auto* bone1 = static_cast<tvect*>(actor->Bones[1]);
    const QRect entry = list.VList->visualItemRect(list.VList->item(0));
    QWidget* viewport = list.VList->viewport();

    // Length mark: between the icon column and 28 further.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(kVectIconColumnWide + 10, entry.center().y()));
    EXPECT_TRUE(TestFlag(bone1->Flags, kBoneLengthLocked));
    EXPECT_TRUE(list.TbLockLen->isChecked());
    EXPECT_EQ(list.Displ->Caption(), QStringLiteral("V:1"));
    // Bone mark: the first 24 pixels.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, entry.center().y()));
    EXPECT_TRUE(TestFlag(bone1->Flags, kBoneLocked));
    EXPECT_TRUE(list.TBLockVect->isChecked());
    EXPECT_FALSE(list.TbLockLen->isEnabled());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(kVectIconColumnWide + 10, entry.center().y()));
    EXPECT_TRUE(TestFlag(bone1->Flags, kBoneLengthLocked));
    // Elsewhere in the entry: only a selection.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, entry.center().y()));
    EXPECT_TRUE(TestFlag(bone1->Flags, kBoneLocked));
    EXPECT_EQ(changes, 4);

    // The tool buttons set the selected bone's flags, ignoring its lock bit.
    bone1->Flags = static_cast<int16_t>(bone1->Flags | 0x8000);
    list.TBLockVect->click();
    EXPECT_FALSE(TestFlag(bone1->Flags, kBoneLocked));
    EXPECT_TRUE(list.TbLockLen->isEnabled());
    list.TbLockLen->click();
    EXPECT_FALSE(TestFlag(bone1->Flags, kBoneLengthLocked));

    list.SelectVect(nullptr);
    EXPECT_EQ(list.Displ->Caption(), QStringLiteral(" ---- "));
    std::vector<tactor*> added;
    list.AddVect = [&](tactor* a) { added.push_back(a); };
    list.DelVect = [&](tactor* a) { added.push_back(a); };
    list.TbAdd->click();
    list.TBDel->click();
    EXPECT_EQ(added, (std::vector<tactor*> { actor.get(), actor.get() }));
    savePicture(list.grab().toImage(), "vectlist.png");
}

// -------------------------------------------------------------- TColorMenu

// 3 columns of 5 rows: 15 swatches made once, column by column, row 1 of
// column 1 black; choosing one makes it the colour and checks it.
TEST(ColorMenu, BuildsTheSwatchesColumnByColumn)
{
    TColorMenu menu;
    QAction* dialogItem = menu.addAction(QStringLiteral("Jiná barva..."));
    SetActionTag(dialogItem, kColorDialogTag);
    menu.Setcols(3);
    menu.Setrows(5);
    menu.Build();
    ASSERT_EQ(menu.Swatches().size(), 15);
    const double unit = ColorMenuUnit(3);
    for (int c = 1; c <= 3; ++c) {
        for (int r = 1; r <= 5; ++r) {
            const QAction* item = menu.Swatches()[(c - 1) * 5 + (r - 1)];
            EXPECT_EQ(item->objectName(), QStringLiteral("clrmn%1%2").arg(r).arg(c));
            EXPECT_EQ(static_cast<TColor>(ActionTag(item)), ColorMenuColor(ColorMenuIndex(r, 5), c - 1, unit));
        }
    }
    EXPECT_EQ(ActionTag(menu.Swatches()[0]), 0);
    // Building again replaces the swatches.
    menu.Build();
    EXPECT_EQ(menu.Swatches().size(), 15);
    EXPECT_EQ(menu.findChildren<QAction*>(QStringLiteral("clrmn11")).size(), 1);

    std::vector<TColor> chosen;
    menu.OnSelColor = [&](QObject*, TColor c) { chosen.push_back(c); };
    QAction* swatch = menu.Swatches()[7];
    menu.Choose(swatch);
    EXPECT_TRUE(swatch->isChecked());
    EXPECT_EQ(menu.CurrentColor(), static_cast<TColor>(ActionTag(swatch)));

    // The dialog item: confirmed takes the dialog's colour, cancelled keeps
    // the colour; both report.
    QColorDialog dialog;
    menu.ColorDialog = &dialog;
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog.accept();
    });
    dialogItem->trigger();
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    dialogItem->trigger();
    EXPECT_EQ(chosen, (std::vector<TColor> { static_cast<TColor>(ActionTag(swatch)), 0x563412, 0x563412 }));
}

// ------------------------------------------------------------------ TZoScr

// Each camera control moved with the mouse sets its camera value: rotation,
// tilt and distance against the control, the others with it.
TEST(ZoScr, CameraControlsDrivenByTheMouse)
{
    TZoScr screen;
    screen.resize(700, 500);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    int changes = 0;
    screen.OnChangecam = [&](TZoScr*) { ++changes; };

    struct Slider {
        const char* name;
        TPotenciometr* control;
        int16_t TCameraPart::*value;
        int sign;
    };
    const Slider sliders[] = {
        { "rotation", screen.PtRot, &TCameraPart::Rotation, -1 },
        { "pan", screen.sbhorz, &TCameraPart::CX, 1 },
        { "distance", screen.PDIst, &TCameraPart::CamDist, -1 },
        { "zoom", screen.PZoom, &TCameraPart::Zoom, 1 },
    };
    for (const Slider& s : sliders) {
        SCOPED_TRACE(s.name);
        TPotenciometr* c = s.control;
        const int before = c->Position();
        const int y = c->height() / 2 + 3;
        const int thumb = c->ValueToX(before) + 4;
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(thumb, y));
        QTest::mouseMove(c, QPoint(thumb + 40, y));
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(thumb + 40, y));
        EXPECT_NE(c->Position(), before);
        EXPECT_EQ(screen.Display()->Composer().Camera.*s.value, s.sign * c->Position());
    }
    struct Bar {
        const char* name;
        QScrollBar* control;
        int16_t TCameraPart::*value;
        int sign;
    };
    const Bar bars[] = {
        { "tilt", screen.ScrollBar2, &TCameraPart::Tilt, -1 },
        { "height", screen.SbVert, &TCameraPart::CY, 1 },
    };
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.name);
        const int before = b.control->value();
        // A click in the groove above the handle pages up.
        QTest::mouseClick(b.control, Qt::LeftButton, {}, QPoint(b.control->width() / 2, 20));
        EXPECT_LT(b.control->value(), before);
        EXPECT_EQ(screen.Display()->Composer().Camera.*b.value, b.sign * b.control->value());
    }
    EXPECT_GE(changes, 6);
    // The "-" buttons put height and tilt back.
    QTest::mouseClick(screen.BtVertReset, Qt::LeftButton);
    QTest::mouseClick(screen.BtTiltReset, Qt::LeftButton);
    EXPECT_EQ(screen.Display()->Composer().Camera.CY, -1000);
    EXPECT_EQ(screen.Display()->Composer().Camera.Tilt, 0);
}

// The shot's camera reaches the controls only while reading, never as a
// change of the user's; a CY above 0 reads as 0.
TEST(ZoScr, SetCameraOnlyWhileReading)
{
    TZoScr screen;
    int changes = 0;
    screen.OnChangecam = [&](TZoScr*) { ++changes; };
    const TCameraPart camera { 1500, 400, 800, 350, 20, -60 };
    screen.SetCamera(camera);
    EXPECT_NE(screen.Display()->Composer().Camera, camera);
    screen.SetReadingCam(true);
    const TCameraPart before = screen.Display()->Composer().Camera;
    screen.SetCamera({ 700, 0, 0, 0, 0, 0 });  // no key
    EXPECT_EQ(screen.Display()->Composer().Camera, before);
    screen.SetCamera(camera);
    EXPECT_EQ(screen.Display()->Composer().Camera, (TCameraPart { 1500, 0, 800, 350, 20, -60 }));
    EXPECT_EQ(screen.sbhorz->Position(), 1500);
    EXPECT_EQ(screen.SbVert->value(), 0);
    EXPECT_EQ(screen.PDIst->Position(), -800);
    EXPECT_EQ(screen.PZoom->Position(), 350);
    EXPECT_EQ(screen.ScrollBar2->value(), -20);
    EXPECT_EQ(screen.PtRot->Position(), 60);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(screen.GetCamData().Camera, screen.Display()->Composer().Camera);

    // The reset button takes the reset camera even while not reading.
    screen.SetReadingCam(false);
    screen.SetResetCamera({ { -200, -900, 450, 210, 0, 0 }, {} });
    screen.ToolButton1->click();
    EXPECT_EQ(screen.Display()->Composer().Camera, (TCameraPart { -200, -900, 450, 210, 0, 0 }));
    EXPECT_FALSE(screen.IsReadingCam());
}

// Reading, following and recording: reading and following exclude each
// other; recording blinks the light.
TEST(ZoScr, ReadFollowAndRecordButtons)
{
    TZoScr screen;
    screen.BtReadCAM->click();
    EXPECT_TRUE(screen.IsReadingCam());
    screen.BtAutotrack->click();
    EXPECT_TRUE(screen.Display()->AutoTrack());
    EXPECT_TRUE(screen.BtAutotrack->isChecked());
    EXPECT_FALSE(screen.IsReadingCam());
    EXPECT_FALSE(screen.BtReadCAM->isChecked());
    screen.BtReadCAM->click();
    EXPECT_FALSE(screen.BtAutotrack->isChecked());

    screen.BtWriteCAM->click();
    EXPECT_TRUE(screen.IsRecording());
    EXPECT_TRUE(screen.Timer->isActive());
    EXPECT_EQ(screen.Timer->interval(), kRecordBlinkMs);
    const QColor first = screen.Shape1->palette().color(QPalette::Window);
    screen.TimerTimer();
    EXPECT_NE(screen.Shape1->palette().color(QPalette::Window), first);
    screen.BtWriteCAM->click();
    EXPECT_FALSE(screen.IsRecording());
    EXPECT_FALSE(screen.Timer->isActive());
    EXPECT_EQ(screen.Shape1->palette().color(QPalette::Window), QColor(0x40, 0x40, 0x40));

    std::vector<int32_t> actions;
    screen.UserAction = [&](TZoScr*, int32_t act, int32_t param) { actions.push_back(act * 10 + param); };
    screen.BtRewriteCam->click();
    screen.BtTransformCam->click();
    EXPECT_EQ(actions, (std::vector<int32_t> { 10, 20 }));
}

// The tape server's screen shows the shot, the selected track's actor with
// its bones and edit points; the focus and grid menus act on the view.
TEST(ZoScr, ServedShotShowsTheSelectedActor)
{
    Served s;
    tactor* actor = s.server.GetSelectedActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(s.screen.ActorList(), s.server.ActorList.get());
    EXPECT_EQ(s.screen.GetActor(), actor);
    EXPECT_EQ(s.screen.VectList1->Listed().size(), actor->Bones.size() - 1);
    EXPECT_GT(s.screen.Display()->Edit().Points().Count(), 0);
    EXPECT_EQ(s.screen.Display()->Edit().GridDepth, actor->Start.Z);

    // Choosing a bone in the list selects it in the view, and back.
    s.screen.VectList1->VList->setCurrentRow(1);
    s.screen.VectList1->VListClick();
    EXPECT_EQ(s.screen.Display()->Composer().Selvect, actor->Bones[2]);
    s.screen.Display()->SetSelvect(static_cast<tvect*>(actor->Bones[3]));
    EXPECT_EQ(s.screen.VectList1->GetSelected(), actor->Bones[3]);

    // Framing at 30%: the controls show the framed camera.
    s.screen.MNFoc->actions()[0]->trigger();
    EXPECT_EQ(s.screen.BtFocus->property("Tag").toInt(), 30);
    EXPECT_GE(s.screen.Display()->Composer().zoom, 101);
    EXPECT_EQ(s.screen.PZoom->Position(), s.screen.Display()->Composer().Camera.Zoom);
    EXPECT_EQ(s.screen.sbhorz->Position(), s.screen.Display()->Composer().Camera.CX);
    EXPECT_TRUE(s.screen.MNFoc->actions()[0]->isChecked());

    s.screen.MNGrid->actions()[3]->trigger();
    EXPECT_EQ(s.screen.Display()->grid(), 10);
    s.screen.MnSkeleton->trigger();
    EXPECT_FALSE(InDrawSet(s.screen.Display()->Composer().DrawMode, DmDrawSkelet));

    // Another track: the old actor's edit points go, the new one's come.
    tactor* first = actor;
    s.server.BTape->setCurrentRow(1);
    s.server.BTapeClick();
    EXPECT_EQ(s.screen.GetActor(), s.server.GetTrack(1)->Actor());
    EXPECT_EQ(static_cast<tvect*>(first->Bones[1])->Handle, nullptr);
    EXPECT_NE(static_cast<tvect*>(s.screen.GetActor()->Bones[1])->Handle, nullptr);
}

// A right-button drag on the view moves the current actor in depth: right
// and up bring it further; the release reports the move. A left press
// picks the actor under the mouse; a right press asks for the pop-up.
TEST(ZoScr, DepthDragAndPresses)
{
    Served s;
    tactor* actor = s.server.GetSelectedActor();
    TGraph3D* view = s.screen.Display();
    const int32_t z0 = actor->Start.Z;
    std::vector<std::string> heard;
    s.screen.OnActorMove = [&](TZoScr*, tmpoint* p) { heard.push_back(p ? "point moved" : "actor moved"); };
    s.screen.OnPopup = [&](TZoScr*, tactor* a, int32_t, int32_t) { heard.push_back(a == actor ? "popup" : "popup other"); };
    tactor* picked = nullptr;
    s.screen.OnActorSelect = [&](TZoScr*, tactor* a) {
        picked = a;
        heard.push_back("select");
    };
    // A corner of the view, away from the actors and their points.
    const QPoint start(8, view->height() - 8);
    QTest::mousePress(view, Qt::RightButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(30, -20)), view->mapToGlobal(QPointF(start + QPoint(30, -20))), Qt::NoButton,
        Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    EXPECT_EQ(actor->Start.Z, z0 + 30 + 20);
    QTest::mouseRelease(view, Qt::RightButton, {}, start + QPoint(30, -20));
    EXPECT_EQ(view->Edit().GridDepth, z0 + 50);
    QTest::mouseClick(view, Qt::LeftButton, {}, start);
    EXPECT_EQ(picked, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string> { "popup", "actor moved", "select" }));
}

// A camera recorded through the screen while jumping through the shot is
// read back at those frames.
TEST(ZoScr, CameraRecordedWhileJumpingIsReadBack)
{
    Served s;
    s.server.AutoRepaint = true;
    s.screen.BtWriteCAM->click();
    for (int32_t frame : { 1, 2, 3 }) {
        s.screen.sbhorz->SetPosition(1000 * frame);
        s.server.GoToFrame(frame);
    }
    s.screen.BtWriteCAM->click();
    s.screen.BtReadCAM->click();
    std::vector<int16_t> heard;
    s.server.OnReadcam = [&](TTapeServer*, const TCamData& TC) { heard.push_back(TC.Camera.CX); };
    for (int32_t frame : { 0, 1, 2, 5 }) {
        s.screen.sbhorz->SetPosition(-7);
        s.server.GoToFrame(frame);
        const int16_t expected = frame == 5 ? int16_t { 300 } : static_cast<int16_t>(1000 * (frame + 1));
        EXPECT_EQ(s.screen.Display()->Composer().Camera.CX, expected) << frame;
        EXPECT_EQ(s.screen.sbhorz->Position(), expected) << frame;
    }
    EXPECT_EQ(heard, (std::vector<int16_t> { 1000, 2000, 3000, 300 }));
}

// The editing screen on a demo-like shot: grid, axes, edit points and the
// selected bone are drawn into the view's picture.
TEST(ZoScr, EditingScreenPicture)
{
    Served s;
    TGraph3D* view = s.screen.Display();
    tactor* actor = s.server.GetSelectedActor();
    s.screen.GridClick(0);
    view->SetSelvect(nullptr);
    s.server.ReleaseActors();
    view->Repaint();
    const QImage plain = view->Composer().ViewCanvas().image()->copy();

    s.screen.GridClick(50);
    const QImage grid = view->Composer().ViewCanvas().image()->copy();
    EXPECT_NE(grid, plain);
    // The y axis (x = 0) in XOR: somewhere on its column the picture differs.
    view->Composer().Depth = view->Edit().GridDepth;
    const int axisX = view->Composer().ScreenX2(0);
    ASSERT_GE(axisX, 0);
    ASSERT_LT(axisX, grid.width());
    int changed = 0;
    for (int y = 0; y < grid.height(); ++y)
        changed += rgb(grid, axisX, y) != rgb(plain, axisX, y);
    EXPECT_GT(changed, grid.height() / 2);

    s.server.AttachEditPoints();
    view->SetSelvect(static_cast<tvect*>(actor->Bones[wbLeftArm]));
    view->Repaint();
    const QImage edited = view->Composer().ViewCanvas().image()->copy();
    tmpoint* handle = static_cast<tvect*>(actor->Bones[wbHead])->Handle;
    ASSERT_NE(handle, nullptr);
    view->Composer().Depth = static_cast<int32_t>(handle->Z);
    const QPoint h(view->Composer().ScreenX(static_cast<int32_t>(handle->X)), view->Composer().ScreenY(static_cast<int32_t>(handle->Y)));
    EXPECT_NE(rgb(edited, h.x(), h.y()), rgb(grid, h.x(), h.y()));
    savePicture(s.screen.grab().toImage(), "zoscr.png");
}

// The screen can go before the server that serves it, and the server before
// the screen.
TEST(ZoScr, ScreenAndServerGoInEitherOrder)
{
    TempDir dir;
    const std::filesystem::path shot = writeShot(dir);
    {
        TTapeServer server;
        auto screen = std::make_unique<TZoScr>();
        handlesOn(screen->Display()->Composer());
        server.SetScreen(screen.get());
        server.LoadShot(shot.string());
        server.BTape->setCurrentRow(0);
        server.BTapeClick();
        screen.reset();
        EXPECT_EQ(server.Screen(), nullptr);
        EXPECT_EQ(server.Shot().Screen(), nullptr);
        server.BTapeClick();
        server.GoToFrame(3);
    }
    {
        TZoScr screen;
        handlesOn(screen.Display()->Composer());
        auto server = std::make_unique<TTapeServer>();
        server->SetScreen(&screen);
        server->LoadShot(shot.string());
        server->BTape->setCurrentRow(0);
        server->BTapeClick();
        server.reset();
        EXPECT_EQ(screen.ActorList(), nullptr);
        EXPECT_EQ(screen.GetActor(), nullptr);
        screen.RepaintView();
    }
}
