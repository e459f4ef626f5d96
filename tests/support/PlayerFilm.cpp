#include "tests/support/PlayerFilm.h"

#include "tests/support/ActorFixture.h"
#include "tests/support/SoundFixtures.h"

namespace testsupport {

using namespace engine;

namespace {

std::vector<uint8_t> song()
{
    SmfTrack t;
    t.event(0, { 0x90, 60, 1 });
    t.event(960, { 0x80, 60, 0 });
    t.end();
    return smfFile(0, 96, { t });
}

}

std::unique_ptr<tSlide> slideAt(TPoint3D at)
{
    auto s = std::make_unique<tSlide>(at);
    s->State = kActorVisible;
    s->Size = 50;
    return s;
}

std::vector<uint8_t> noise(size_t n)
{
    std::vector<uint8_t> b(n);
    uint32_t x = 12345;
    for (uint8_t& v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<uint8_t>(x >> 16);
    }
    return b;
}

PlayerFilm::PlayerFilm()
    : hero(makeWalker(3))
    , pal(makeWalker(2))
{
    hero->FileName = "hero.act";
    pal->FileName = "pal.act";
    cassette.Files = { { "door.wav", waveFile(1, 8000, 8, noise(1500)) }, { "tune.mid", song() } };
    const char* events[] = { "Wdoor.wav###AL", "#Hello", "", "*", "" };
    std::vector<CassetteBuilder::Frame> one;
    for (int f = 0; f < 5; ++f)
        one.push_back({ events[f], f < 2 ? kCamA : kCamB, DefaultAtmosphere, { slide({ heroX(0, f), 0, 0 }) } });
    cassette.AddClip({ { hero.get(), tkActor } }, one);
    std::vector<CassetteBuilder::Frame> two;
    for (int f = 0; f < 3; ++f)
        two.push_back({ f == 2 ? "Mtune.mid" : "", kCamA, f == 0 ? DefaultAtmosphere : kDusk,
                        { slide({ 300, 0, 0 }), slide({ heroX(1, f), 0, 0 }) } });
    cassette.AddClip({ { pal.get(), tkActor }, { hero.get(), tkActor } }, two);
    bytes = cassette.Bytes();
}

const tSlide* PlayerFilm::slide(TPoint3D at)
{
    slides.push_back(slideAt(at));
    return slides.back().get();
}

}
