// Every input a fuzzer ever failed on, kept under tests/data/fuzz/<target>/,
// replayed through its target: it must now come to the outcome in the table
// (what the reader refused it with, or "" when it reads). The sanitizer
// build replays them under AddressSanitizer and UndefinedBehaviorSanitizer,
// where a block larger than the fuzzers allow is a failure too.

#include "platform/stream/Stream.h"
#include "tests/fuzz/FuzzTarget.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(ZOTA_TEST_DATA) / "fuzz";

struct Kept {
    const char* target;
    const char* file;
    const char* outcome;
};

// Rows: the target, the file in the target's folder, and the outcome.
const Kept kKept[] = {
    // A bone of Length -1.7e38 put its end past the 64-bit range, whose
    // limits were then negated and added to 32-bit coordinates.
    { "actors", "bone-length-overflow.act", "tvect.Length" },
    // A 4-bit frame image with two colours and pixels of index 4 after a
    // 24-bit one: painting it read past the colour table inside Qt.
    { "aviframes", "indexed-past-colour-table.tmp", "" },
    // Text on a page scaled far wider than high stretched its glyphs into a
    // glyph image of 2 GiB.
    { "metafile", "wide-page-text.emf", "" },
    // Text in the largest font (on a page scaled up thousands of times), and
    // in a large font stretched eight times wide, each drawn into 64 x 48:
    // their glyph images took a gigabyte each in the glyph cache.
    { "metafile", "tall-page-text.emf", "" },
    { "metafile", "large-stretched-text.emf", "" },
    // A file named with an escaped NUL in a dropped file list: both programs
    // took the name, which the system would have opened only up to the NUL.
    { "urilist", "nul-in-name.txt", "" },
};

}

TEST(FuzzRegression, KeptInputsComeToTheirOutcome)
{
    for (const Kept& kept : kKept) {
        SCOPED_TRACE(std::string(kept.target) + "/" + kept.file);
        const fuzz::Target* target = fuzz::findTarget(kept.target);
        ASSERT_NE(target, nullptr);
        const std::vector<uint8_t> bytes = platform::readWholeFile(kFixtures / kept.target / kept.file);
        fuzz::outcome().clear();
        target->run(bytes);
        EXPECT_EQ(fuzz::outcome(), kept.outcome);
    }
}

TEST(FuzzRegression, EveryKeptInputHasItsRowAndEveryFolderItsTarget)
{
    std::set<std::string> rows;
    for (const Kept& kept : kKept)
        rows.insert(std::string(kept.target) + "/" + kept.file);
    for (const auto& folder : std::filesystem::directory_iterator(kFixtures)) {
        const std::string target = folder.path().filename().string();
        EXPECT_NE(fuzz::findTarget(target), nullptr) << target;
        for (const auto& file : std::filesystem::directory_iterator(folder.path()))
            EXPECT_EQ(rows.count(target + "/" + file.path().filename().string()), 1u) << file.path();
    }
}
