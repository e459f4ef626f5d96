#include "engine/core/geometry/DrawState.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/compose/Graph3DCompose.h"
#include "engine/core/shot/ActList.h"
#include "tests/engine/core/HandleView.h"
#include "tests/support/ActorFixture.h"
#include "tests/support/ImageView.h"
#include "tests/support/Pictures.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace engine;

namespace {

struct RenderView : testsupport::ImageView {
    RenderView(int width, int height) : ImageView(width, height, -80) { }
};

// A shape whose drawing fails half-way, in region mode with its region
// partly built.
struct FailingShape : tvobject {
    using tvobject::tvobject;
    void Draw(tp3d* display) override
    {
        TDrawState& state = display->State();
        if (state.RegionMode)
            state.ShapeRegion = QRegion(0, 0, 10, 10);
        throw std::runtime_error("drawing failed");
    }
};

// An actor that wears the failing shape, one whose ghost wears it, a
// composer that shows the first, and what their drawing sets for a while.
struct FailingScene {
    static constexpr int32_t kActorDepth = 40;
    static constexpr int32_t kViewDepth = 77;

    FailingScene()
    {
        auto failing = std::make_unique<FailingShape>(&actor);
        failing->LineColor = 0x00112233;
        failing->FillColor = 0x00445566;
        shape = failing.get();
        actor.InsertShape(std::move(failing), 0);
        haunted.InsertShape(std::make_unique<tvobject>(&haunted), 0);
        haunted.Ghost = std::make_unique<tactor>("ghost");
        haunted.Ghost->InsertShape(std::make_unique<FailingShape>(haunted.Ghost.get()), 0);
        for (tactor* a : { &actor, &haunted, haunted.Ghost.get() })
            a->SetDepth(kActorDepth);
        view.Depth = kViewDepth;
        view.SkeletonSize = 33;
        composer.SetActive(true);
        composer.SetSize(40, 30);
        composer.ActorList = &actor;
    }

    struct State {
        bool outlineXor, regionMode, regionEmpty, flat;
        TColor outlineColor;
        int32_t ropMode;
        bool operator==(const State&) const = default;
    };
    struct Snapshot {
        State view, composer;
        int32_t composerWidth, composerHeight;
        uint8_t skeletonSize;
        uint32_t line, fill;
        bool operator==(const Snapshot&) const = default;
    };
    static State stateOf(const tp3d& v)
    {
        const TDrawState& s = v.State();
        return { s.OutlineXor, s.RegionMode, s.ShapeRegion.isEmpty(), v.FlatProjection, s.OutlineColor, s.RopMode };
    }
    Snapshot snapshot() const
    {
        return { stateOf(view), stateOf(composer), composer.Width(), composer.Height(), view.SkeletonSize, shape->LineColor, shape->FillColor };
    }

    RenderView view { 100, 100 };
    tactor actor { "wearer" };
    tactor haunted { "haunted" };
    FailingShape* shape = nullptr;
    TFrameComposer composer;
};

}

TEST(DrawStateGuards, ADrawingThatThrowsLeavesTheStateAsItFoundIt)
{
    struct Case {
        const char* name;
        std::function<void(FailingScene&)> draw;
        // Drawing an actor moves the view to the actor's depth for good.
        int32_t depthAfter;
    };
    constexpr int32_t kActor = FailingScene::kActorDepth;
    constexpr int32_t kView = FailingScene::kViewDepth;
    const Case cases[] = {
        { "rubber band", [](FailingScene& s) { s.shape->DrawOutline(&s.view); }, kView },
        { "hit test", [](FailingScene& s) { s.shape->HitTest(&s.view, 5, 5, 0); }, kView },
        { "actor's shapes", [](FailingScene& s) { s.actor.Draw(&s.view); }, kActor },
        { "ghost", [](FailingScene& s) { s.haunted.Draw(&s.view); }, kActor },
        { "shape under the pointer", [](FailingScene& s) { s.actor.ShapeAt(&s.view, 5, 5, 0); }, kView },
        { "frame rendered at another size", [](FailingScene& s) { s.composer.RenderTo({ 0, 0, 80, 60 }, nullptr); }, kView },
    };
    for (const auto& c : cases) {
        FailingScene scene;
        // Values no drawing would put back by chance.
        for (tp3d* v : { static_cast<tp3d*>(&scene.view), static_cast<tp3d*>(&scene.composer) }) {
            v->State().OutlineColor = 0x00ABCDEF;
            v->State().RopMode = platform::R2_NOT;
            v->FlatProjection = true;
        }
        const FailingScene::Snapshot before = scene.snapshot();
        EXPECT_THROW(c.draw(scene), std::runtime_error) << c.name;
        EXPECT_TRUE(scene.snapshot() == before) << c.name;
        EXPECT_EQ(scene.view.Depth, c.depthAfter) << c.name;
    }
}

// Two threads draw at the same time, one a figure on a foreground track with
// its ghost (flat projection, XOR rubber bands in white), the other a dotted
// figure in perspective; each must get the picture it gets alone, drawn one
// after the other.
TEST(DrawStatePerThread, TwoThreadsDrawingAtOnceGetWhatEachGetsAlone)
{
    struct Drawer {
        explicit Drawer(bool banded)
            : figure(testsupport::makeWalker(3))
        {
            figure->SelectPhase(2);
            if (banded) {
                figure->TrackKind = tkFground;
                figure->SetDepth(130);
                figure->Ghost = figure->Clone();
                figure->SelectPhase(0);
            } else {
                for (auto& shape : *figure->Shapes)
                    shape->SetDotted(true);
            }
        }
        QImage draw()
        {
            view.clear();
            figure->Draw(&view);
            return view.image.copy();
        }

        std::unique_ptr<tactor> figure;
        RenderView view { 240, 380 };
        QImage alone;
        int differing = 0;
    };
    Drawer drawers[2] { Drawer(true), Drawer(false) };
    for (Drawer& d : drawers)
        std::thread([&d] { d.alone = d.draw(); }).join();
    ASSERT_NE(drawers[0].alone, drawers[1].alone);

    constexpr int kRounds = 150;
    std::latch start(2);
    const auto run = [&start](Drawer& d) {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i)
            d.differing += d.draw() != d.alone;
    };
    std::thread first(run, std::ref(drawers[0]));
    std::thread second(run, std::ref(drawers[1]));
    first.join();
    second.join();
    EXPECT_EQ(drawers[0].differing, 0) << "the banded figure";
    EXPECT_EQ(drawers[1].differing, 0) << "the dotted figure";

    QImage sheet(480, 380, QImage::Format_RGB32);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, drawers[0].alone);
    painter.drawImage(240, 0, drawers[1].alone);
    painter.end();
    testsupport::savePicture(sheet, "draw-state-two-threads");
}

// Two composers compose on two threads at once, one a crowd with a figure
// on a foreground track and its ghost (flat projection, XOR rubber bands),
// the other a crowd of dotted figures reduced 2x2, both under a moving
// camera; each must compose the frames it composes alone.
TEST(DrawStatePerThread, TwoComposersAtOnceComposeWhatEachComposesAlone)
{
    struct Composition {
        explicit Composition(bool banded)
            : crowd(testsupport::makeWalkerCrowd(4))
        {
            if (banded) {
                tactor* figure = crowd->GetActor(1);
                figure->TrackKind = tkFground;
                figure->Ghost = figure->Clone();
                figure->SelectPhase(0);
            } else {
                for (int32_t i = 0; i < crowd->CountChildren(); ++i)
                    for (auto& shape : *crowd->GetActor(i)->Shapes)
                        shape->SetDotted(true);
            }
            composer.SetActive(true);
            composer.SetAAlias(banded ? 0 : 1);
            composer.SetSize(200, 150);
            composer.ActorList = crowd.get();
        }
        std::vector<QImage> compose()
        {
            std::vector<QImage> frames;
            for (int n = 0; n < 6; ++n) {
                TCameraPart camera = DefaultCamera;
                camera.CX = static_cast<int16_t>(n * 40 - 100);
                composer.SetCamera(camera);
                composer.Tick = n;
                composer.ComposeFrame();
                frames.push_back(composer.OutBitmap() ? composer.OutBitmap()->copy() : QImage());
            }
            return frames;
        }

        std::unique_ptr<TActList> crowd;
        TFrameComposer composer;
        std::vector<QImage> alone;
        int differing = 0;
    };
    Composition compositions[2] { Composition(true), Composition(false) };
    for (Composition& c : compositions)
        std::thread([&c] { c.alone = c.compose(); }).join();
    for (const Composition& c : compositions) {
        ASSERT_FALSE(c.alone.front().isNull());
        ASSERT_NE(c.alone.front(), c.alone.back()) << "the camera moves the picture";
    }

    constexpr int kRounds = 20;
    std::latch start(2);
    const auto run = [&start](Composition& c) {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i)
            c.differing += c.compose() != c.alone;
    };
    std::thread first(run, std::ref(compositions[0]));
    std::thread second(run, std::ref(compositions[1]));
    first.join();
    second.join();
    EXPECT_EQ(compositions[0].differing, 0) << "the crowd with the banded figure";
    EXPECT_EQ(compositions[1].differing, 0) << "the dotted crowd";
}

// Whether actors make edit handles and a ghost is the choice of the view
// they make them on, on whichever thread: a view made with the program's
// choice keeps it, and another view keeps its own.
TEST(DrawSwitches, AreTheViewsOwnOnAnyThread)
{
    struct Case {
        const char* name;
        TDrawSwitches switches;
        bool handles, ghost;
    };
    const Case cases[] = {
        { "as made", {}, false, false },
        { "handles", { .NoHandles = false, .GhostEnabled = false }, true, false },
        { "handles and ghost", { .NoHandles = false, .GhostEnabled = true }, true, true },
    };
    for (const Case& c : cases) {
        enginetest::HandleView view;
        view.Switches = c.switches;
        bool handles = false;
        bool ghost = false;
        std::thread worker([&] {
            auto figure = testsupport::makeWalker(1);
            figure->CreateHandles(&view, 0);
            handles = figure->HandlesShown;
            ghost = figure->Ghost != nullptr;
            figure->RemoveHandles();
            EXPECT_EQ(view.list.Count(), 0) << c.name;
        });
        worker.join();
        EXPECT_EQ(handles, c.handles) << c.name;
        EXPECT_EQ(ghost, c.ghost) << c.name;
    }
}
