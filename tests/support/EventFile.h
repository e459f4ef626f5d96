#pragma once
// Writes frame-event texts as shots carry them: the file "Aux_Track.ZOB" of
// a shot folder (every line ended by CR LF) and the block inside a tape (the
// same text after its byte length, uint32 little-endian). Lines must not
// contain CR or LF.

#include "platform/stream/Endian.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

std::vector<uint8_t> eventText(const std::vector<std::string>& lines);
void writeEventFile(const std::filesystem::path& path, const std::vector<std::string>& lines);
void writeEventBlock(platform::ByteWriter& out, const std::vector<std::string>& lines);

}
