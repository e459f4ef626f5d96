#include "manager/blendbm.h"

#include <gtest/gtest.h>

using manager::BlendBitmap;

namespace {

QImage filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

}

TEST(BlendBitmap, EachProductIsTruncatedOnItsOwn)
{
    struct Case { int32_t percent; bool grey; QRgb dest; QRgb src; QRgb expected; };
    const Case cases[] = {
        { 0, false, qRgb(10, 20, 30), qRgb(200, 200, 200), qRgb(10, 20, 30) },  // alpha 0 changes nothing
        { 100, false, qRgb(10, 20, 30), qRgb(1, 254, 77), qRgb(1, 254, 77) },
        // alpha 127: 1 * 128 / 255 + 254 * 127 / 255 = 0 + 126, where one
        // division of the sum would give 127.
        { 50, false, qRgb(1, 1, 1), qRgb(254, 254, 254), qRgb(126, 126, 126) },
        { 80, false, qRgb(200, 100, 0), qRgb(0, 50, 255), qRgb(40, 60, 204) },  // alpha 204
        { 99, false, qRgb(255, 0, 100), qRgb(0, 255, 100), qRgb(3, 252, 99) },  // alpha 252
        { 1, false, qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(253, 253, 253) },  // alpha 2
        // Mixed (120, 60, 30), then (2 * 120 + 6 * 60 + 30) / 9 = 70 in every channel.
        { 100, true, qRgb(0, 0, 0), qRgb(120, 60, 30), qRgb(70, 70, 70) },
        { 150, false, qRgb(10, 20, 30), qRgb(1, 2, 3), qRgb(1, 2, 3) },  // above 100 copies
    };
    for (const Case& c : cases) {
        QImage dest = filled(3, 2, c.dest);
        BlendBitmap(0, 0, dest, filled(3, 2, c.src), c.percent, c.grey);
        EXPECT_EQ(dest.pixel(2, 1), c.expected) << c.percent << (c.grey ? " grey" : "");
        EXPECT_EQ(dest.pixel(0, 0), c.expected) << c.percent;
    }
}

TEST(BlendBitmap, OnlyTheOverlapIsMixed)
{
    struct Case { int32_t x, y, srcW, srcH; int changedLeft, changedTop, changedRight, changedBottom; };
    const Case cases[] = {
        { 0, 0, 9, 7, 0, 0, 5, 4 },   // larger than Dest: cut at the right and bottom
        { 2, 1, 2, 2, 2, 1, 4, 3 },
        { 3, 2, 9, 9, 3, 2, 5, 4 },
        { 1, -2, 2, 4, 1, 0, 3, 2 },  // rows above Dest are skipped
        { -1, 0, 3, 1, 0, 0, 2, 1 },
    };
    for (const Case& c : cases) {
        QImage dest = filled(5, 4, qRgb(0, 0, 0));
        BlendBitmap(c.x, c.y, dest, filled(c.srcW, c.srcH, qRgb(9, 9, 9)), 100, false);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                bool inside = x >= c.changedLeft && x < c.changedRight && y >= c.changedTop && y < c.changedBottom;
                EXPECT_EQ(dest.pixel(x, y), inside ? qRgb(9, 9, 9) : qRgb(0, 0, 0)) << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
}
