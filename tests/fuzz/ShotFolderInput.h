#pragma once
// A shot folder carried in one fuzz input: its files one after another, each
// behind a separator and a letter that says which file it is. The n-th track
// ('t') is "T<n>.trc", the n-th actor ('a') "T<n>.act" beside it (the actor
// a track "T<n>" of the seeds names), 'c' is CAM.TCA and 'e' Aux_Track.ZOB.
// Bytes before the first separator and parts of another letter are passed
// over; the first kMaxFiles parts count. A separator, unlike a length, keeps
// the parts apart whatever the fuzzer does to the bytes between.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz::shotfolder {

inline constexpr std::string_view kSeparator = "\n#ZOTA-FILE#";
inline constexpr size_t kMaxFiles = 40;
// The folder's stored path: in the home folder, where the process keeps its
// own files.
inline constexpr const char* kStoredFolder = "c:\\zota\\Fuzz_Shot";

struct File {
    std::string name;  // in the folder
    std::span<const uint8_t> bytes;
};

inline std::vector<File> split(std::span<const uint8_t> data)
{
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    std::vector<File> files;
    int tracks = 0, actors = 0;
    size_t at = text.find(kSeparator);
    while (at != std::string_view::npos && files.size() < kMaxFiles) {
        const size_t begin = at + kSeparator.size();
        at = text.find(kSeparator, begin);
        const size_t end = at == std::string_view::npos ? text.size() : at;
        // A separator followed by nothing, or by the next one, carries no file.
        if (begin >= end)
            continue;
        const std::span<const uint8_t> bytes = data.subspan(begin + 1, end - begin - 1);
        switch (text[begin]) {
        case 't': files.push_back({ "T" + std::to_string(tracks++) + ".trc", bytes }); break;
        case 'a': files.push_back({ "T" + std::to_string(actors++) + ".act", bytes }); break;
        case 'c': files.push_back({ "CAM.TCA", bytes }); break;
        case 'e': files.push_back({ "Aux_Track.ZOB", bytes }); break;
        default: break;
        }
    }
    return files;
}

// One part of an input: the letter and the file's bytes.
inline void append(std::vector<uint8_t>& input, char kind, const std::vector<uint8_t>& bytes)
{
    input.insert(input.end(), kSeparator.begin(), kSeparator.end());
    input.push_back(static_cast<uint8_t>(kind));
    input.insert(input.end(), bytes.begin(), bytes.end());
}

}
