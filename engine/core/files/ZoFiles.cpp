#include "engine/core/files/ZoFiles.h"

#include "platform/arith/Arith.h"
#include "platform/codepage/Cp1250Case.h"

#include <cmath>

namespace engine {

namespace {

std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool isSeparator(char c)
{
    return c == '\\' || c == '/' || c == ':';
}

// Everything up to and including the last separator.
std::string_view folderPart(std::string_view path)
{
    size_t i = path.size();
    while (i > 0 && !isSeparator(path[i - 1]))
        --i;
    return path.substr(0, i);
}

std::string_view fileNamePart(std::string_view path)
{
    return path.substr(folderPart(path).size());
}

}

TFileKind FileKindOfName(std::string_view Name)
{
    std::string u = upperAscii(Name);
    size_t blanks = 0;
    while (u.size() - blanks >= 3 && u[blanks] == ' ')
        ++blanks;
    u.erase(0, blanks);
    const bool web = u.starts_with("WWW.") || u.starts_with("HTTP:");

    int kind = fkNone;
    for (int i = 1; i < static_cast<int>(FileKindSuffixes.size()); ++i)
        if (u.ends_with(upperAscii(FileKindSuffixes[i])))
            kind = i;
    if (kind == fkCassette || kind == fkCassetteUrl)
        kind = web ? fkCassetteUrl : fkCassette;
    else if (kind == fkPlaylist || kind == fkPlaylistUrl)
        kind = web ? fkPlaylistUrl : fkPlaylist;
    return static_cast<TFileKind>(kind);
}

std::string JoinPath(std::string_view Dir, std::string_view Name)
{
    while (Dir.size() > 2 && (Dir.back() == ' ' || Dir.back() == '\\' || Dir.back() == '/'))
        Dir.remove_suffix(1);
    std::string out;
    out.reserve(Dir.size() + Name.size());
    auto append = [&out](std::string_view part) {
        for (char c : part)
            if (!(c == '\\' && !out.empty() && out.back() == '\\'))
                out.push_back(c);
    };
    append(Dir);
    append(Name);
    return out;
}

std::string ReplaceFileName(std::string_view Path, std::string_view NewName)
{
    const std::string cleaned = JoinPath(Path, {});
    return JoinPath(folderPart(cleaned), NewName);
}

std::string ForceExt(std::string_view Path, std::string_view Ext)
{
    std::string p = JoinPath(Path, {});
    if (Ext.empty())
        return p;
    std::string ext(Ext);
    if (ext.front() != '.')
        ext.insert(ext.begin(), '.');
    if (!platform::upperCp1250(p).ends_with(platform::upperCp1250(ext)))
        p += ext;
    return p;
}

std::string FileNameNoExt(std::string_view Path)
{
    const std::string_view name = fileNamePart(Path);
    // Only a "." after the first character and before the last one starts
    // an extension.
    if (name.size() >= 3) {
        const size_t dot = name.substr(0, name.size() - 1).rfind('.');
        if (dot != std::string_view::npos && dot > 0)
            return std::string(name.substr(0, dot));
    }
    return std::string(name);
}

std::string HomeDir()
{
    return "c:\\zota\\";
}

std::string ProjectsDir()
{
    return HomeDir() + "\\Projects\\";
}

std::string ReplaceText(std::string_view S, std::string_view OldPattern, std::string_view NewPattern)
{
    if (OldPattern.empty())
        return std::string(S);
    const std::string upperS = platform::upperCp1250(S);
    const std::string upperOld = platform::upperCp1250(OldPattern);
    std::string out;
    size_t pos = 0;
    while (true) {
        const size_t found = upperS.find(upperOld, pos);
        if (found == std::string::npos)
            break;
        out.append(S.substr(pos, found - pos));
        out.append(NewPattern);
        pos = found + upperOld.size();
    }
    out.append(S.substr(pos));
    return out;
}

std::string PadNumber(int32_t Number, int32_t Width, char PadChar)
{
    std::string s = std::to_string(Number);
    if (Width > static_cast<int32_t>(s.size()))
        s.insert(0, static_cast<size_t>(Width) - s.size(), PadChar);
    return s;
}

std::string FramesToTime(int32_t Frames, int32_t PerSecond)
{
    if (PerSecond == 0)
        return std::to_string(Frames);
    // 64 bits: the lowest count divided by -1 does not fit in 32.
    int64_t seconds = int64_t { Frames } / PerSecond;
    const double exact = static_cast<double>(Frames) / PerSecond;
    int64_t tenths = platform::Round64((exact - std::trunc(exact)) * 10);
    if (tenths >= 10) {
        tenths -= 10;
        ++seconds;
    } else if (tenths <= -10) {
        tenths += 10;
        --seconds;
    }
    auto twoDigits = [](int64_t v) {
        std::string s = std::to_string(v);
        return s.size() == 1 ? "0" + s : s;
    };
    std::string out;
    if (seconds / 3600 != 0)
        out = std::to_string(seconds / 3600) + ":";
    out += twoDigits(seconds % 3600 / 60) + ":" + twoDigits(seconds % 60) + "." + std::to_string(tenths);
    return out;
}

}
