#include "engine/core/film/zocomplCompile.h"

#include "engine/core/actors/Actors.h"
#include "engine/core/actors/USlide.h"
#include "engine/core/film/uclipFilm.h"
#include "engine/core/shot/ActList.h"
#include "engine/core/shot/TapeServShot.h"
#include "engine/core/shot/UTrack.h"
#include "engine/core/files/ZoFiles.h"
#include "engine/core/cassette/compStrm.h"
#include "engine/core/geometry/DrawState.h"
#include "platform/codepage/Cp1250.h"
#include "platform/paths/PathMapper.h"
#include "platform/settings/Settings.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace engine;
namespace fs = std::filesystem;

namespace {

bool isTextCommand(char c) { return c != '\0' && std::strchr("!#$%?@", c); }

QString text(const std::string& cp1250) { return platform::fromCp1250(cp1250); }

// Kilobytes of 1000 bytes with two decimals, as the log and the dialog show sizes.
QString kiloBytes(int64_t size) { return QString::number(double(size) / 1000.0, 'f', 2); }

// The folder relative media names are found in: a shot folder itself, or
// the folder that holds a tape.
std::string shotFolder(const std::string& shotPath)
{
    const std::string cleaned = JoinPath(shotPath, {});
    return FileKindOfName(cleaned) == fkShot ? cleaned : ReplaceFileName(cleaned, {});
}

bool isAbsolute(const std::string& name)
{
    return (name.size() >= 2 && name[1] == ':') || (!name.empty() && (name[0] == '\\' || name[0] == '/'));
}

// The local file that a media name of an event stands for: the name as the
// event writes it (the upper-cased form only tells objects apart), a
// relative name taken in the shot's folder, every part found ignoring case.
fs::path mediaFile(const std::string& name, const std::string& shotPath)
{
    if (name.empty())
        return {};
    return platform::localPath(isAbsolute(name) ? name : JoinPath(shotFolder(shotPath), "\\" + name));
}

std::string trimmedEvent(std::string event)
{
    const size_t first = event.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    event.erase(event.find_last_not_of(' ') + 1);
    event.erase(0, first);
    // A command letter alone says nothing; only "*" stands by itself.
    if (event.size() == 1 && event != "*")
        event.clear();
    return event;
}

// What a loaded shot takes in memory, roughly: its slides with their pose
// and motor bytes, and its actors' bones and shapes.
size_t shotBytes(const TShot& shot)
{
    constexpr size_t kBoneBytes = 256;
    constexpr size_t kShapeBytes = 1024;
    size_t bytes = sizeof(TShot);
    for (int32_t i = 0; i < shot.GetTrackCount(); ++i) {
        TTrack* track = shot.GetTrack(i);
        bytes += sizeof(TTrack);
        for (int32_t k = 0; k < track->Slides.Count(); ++k) {
            const tSlide* slide = track->Slides.Items(k);
            bytes += sizeof(tSlide) + (slide->Pose ? static_cast<size_t>(slide->Pose->Size()) : 0)
                + (slide->Motor ? static_cast<size_t>(slide->Motor->Size()) : 0);
        }
        if (const tactor* actor = track->Actor()) {
            bytes += actor->Bones.size() * kBoneBytes;
            for (const ShapeList& shapes : actor->PhaseShapes)
                bytes += shapes.size() * kShapeBytes;
        }
    }
    return bytes;
}

std::string setting(const char* key, const char* fallback)
{
    return platform::toCp1250(platform::Settings::value(QString::fromLatin1(key), QString::fromUtf8(fallback)).toString());
}

}

std::string CompilerAuthorName() { return setting("CompilerAuthor", "Vabo software Production"); }
std::string CompilerAuthorAddress() { return setting("CompilerAddress", "Praha"); }
std::string CompilerInfoText() { return setting("CompilerInfo", "0"); }

// ------------------------------------------------------------ the output

// The cassette being written through the one atomic writer: it takes the
// old cassette's place on Commit, and nothing is left otherwise. Blocks
// gather in memory and go to the file 64 KiB at a time: a small buffer,
// reused, costs no fresh memory per piece, where one grown to a megabyte did.
class TCassetteCompiler::Output {
public:
    static constexpr int64_t kFlushBytes = 64 << 10;

    explicit Output(const fs::path& target)
        : m_file(target)
    {
    }

    // Where the next block goes.
    platform::Stream& sink() { return m_pending; }
    // The cassette's size so far, written or gathered.
    int64_t size() const { return m_written + m_pending.Size(); }

    // Writes what has gathered once it is large.
    void flushLarge()
    {
        if (m_pending.Size() >= kFlushBytes)
            flush();
    }

    void Commit()
    {
        flush();
        m_file.Commit();
    }

private:
    void flush()
    {
        m_file.stream().WriteBuffer(m_pending.Memory(), m_pending.Size());
        m_written += m_pending.Size();
        m_pending.Clear();
    }

    platform::AtomicFile m_file;
    platform::MemoryStream m_pending;
    int64_t m_written = 0;
};

// ----------------------------------------------------------- the compile

TCassetteCompiler::TCassetteCompiler()
    : m_block(std::make_unique<platform::MemoryStream>())
{
}

TCassetteCompiler::~TCassetteCompiler() = default;

void TCassetteCompiler::LogLine(const QString& Line)
{
    if (OnLog)
        OnLog(Line);
}

QString TCassetteCompiler::LogText(const QString& Text, int64_t A, int64_t B)
{
    return Text + QStringLiteral(": ") + QString::number(A) + QStringLiteral("-- [") + QString::number(B) + QStringLiteral("]");
}

void TCassetteCompiler::Log(const QString& Text, int64_t A, int64_t B)
{
    if (Logging())
        LogLine(LogText(Text, A, B));
}

void TCassetteCompiler::Error(const QString& Line)
{
    ++m_status.Errors;
    LogLine(Line);
    ShowStatus();
}

void TCassetteCompiler::Refuse(const QString& Line)
{
    if (m_running)
        return;
    m_status = {};
    Error(Line);
}

void TCassetteCompiler::ShowStatus()
{
    m_status.Objects = m_numbering.ObjectCount();
    m_status.Actors = m_numbering.ActorCount();
    m_status.FileSize = m_out ? m_out->size() : m_status.FileSize;
    if (OnStatus)
        OnStatus(m_status);
}

void TCassetteCompiler::ShowProgress(int64_t A, int64_t B, int64_t C)
{
    if (B >= C)
        C = B + 2;
    if (A < B)
        A = B;
    m_status.GaugeMax = static_cast<int32_t>(std::min<int64_t>(C - B, INT32_MAX));
    m_status.GaugePos = static_cast<int32_t>(std::min<int64_t>(std::min(A, C) - B, INT32_MAX));
    ShowStatus();
}

bool TCassetteCompiler::Compile()
{
    if (m_running)
        return false;
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_running);

    m_status = {};
    // The shots loaded by this compile go with it; Shot keeps the last.
    const ScopeExit dropLoaded([this] {
        m_loaded.clear();
        m_current.clear();
        m_currentBytes = 0;
        m_mediaExists.clear();
    });
    // Each file the compile reads is looked up on disk once.
    const platform::PathLookupScope paths;
    ShowStatus();
    if (!CutsInOrder())
        return false;
    try {
        if (!StartCassette())
            return false;
        SelectClip(0);
        for (int32_t i = 0; i < Film->ClipCount(); ++i)
            CompileClip(i);
        FinishCassette();
        ShowStatus();
        return true;
    } catch (const std::exception& e) {
        m_out.reset();
        m_compressor.reset();
        m_block->Clear();
        Error(QStringLiteral("ERROR - ") + QString::fromUtf8(e.what()));
        LogLine(QStringLiteral("Compile failed, the cassette was left as it was:") + m_capt);
        return false;
    }
}

bool TCassetteCompiler::CutsInOrder()
{
    if (!Film)
        return true;
    bool inOrder = true;
    for (int32_t i = 0; i < Film->ClipCount(); ++i) {
        const TClip* clip = Film->GetClip(i);
        if (clip->StopFrame >= clip->StartFrame)
            continue;
        Error(QStringLiteral("ERROR - Clip %1 ends before it starts: ").arg(i + 1) + text(clip->ShotPath)
              + QStringLiteral(" [%1 >> %2]").arg(clip->StartFrame).arg(clip->StopFrame));
        inOrder = false;
    }
    if (!inOrder)
        LogLine(QStringLiteral("Compile failed, the cassette was left as it was: ") + text(JoinPath(CassetteFile, {})));
    return inOrder;
}

bool TCassetteCompiler::StartCassette()
{
    m_numbering.Clear();
    m_status.ActorUses = 0;
    m_capt.clear();
    if (!Film) {
        Error(QStringLiteral("ERROR - No clip list to compile"));
        return false;
    }
    if (!Shot) {
        Error(QStringLiteral("ERROR - No shot to compile with"));
        return false;
    }
    CassetteFile = JoinPath(CassetteFile, {});
    m_capt = QStringLiteral(" ") + text(CassetteFile);
    if (CassetteFile.empty()) {
        Error(QStringLiteral("ERROR - No cassette file name"));
        return false;
    }
    const fs::path local = platform::localPath(CassetteFile);
    if (local.empty()) {
        Error(QStringLiteral("ERROR - No local folder for the cassette file") + m_capt);
        return false;
    }
    m_out = std::make_unique<Output>(local);
    m_compressor = std::make_unique<TBlockCompressor>();
    LogLine(QStringLiteral("Cassette file: ") + QFile::decodeName(local.c_str()));
    m_block->Clear();

    const std::string author = CompilerAuthorName();
    const std::string address = CompilerAuthorAddress();
    Header.SetTitle(Title);
    Header.SetAuthor(author + " " + address);
    Header.SetInfo(CompilerInfoText());
    Header.ClipCount = static_cast<uint32_t>(Film->ClipCount());
    Header.TotalLength = static_cast<uint32_t>(Film->GetTotalLength());
    LogLine(QStringLiteral("Movie: ") + text(Header.GetTitle()));
    LogLine(QStringLiteral("Author: ") + text(author));
    LogLine(QStringLiteral("Addres: ") + text(address));

    Header.SaveToStream(*m_block);
    Log(QStringLiteral("Init compiler "), 0, 0);
    m_compressor->Compress(m_block.get(), &m_out->sink());
    ShowStatus();
    return true;
}

void TCassetteCompiler::SelectClip(int32_t Index)
{
    const TClip* clip = Film->GetClip(Index);
    if (!clip)
        return;
    try {
        BringShot(*clip);
        // The shot stands at the cut's start, as the editor shows a clip.
        // Applying the clip has put it at frame 0: a jump to the frame it
        // stands at again would pose every actor again and change nothing
        // that the cassette takes.
        if (clip->StartFrame != 0)
            Shot->GoToFrame(clip->StartFrame);
        if (OnClip)
            OnClip(Index);
    } catch (const std::exception& e) {
        throw std::runtime_error("Cannot load shot " + text(clip->ShotPath).toStdString() + ": " + e.what());
    }
}

bool TCassetteCompiler::BringsNewActors(const TShot& Loaded, const TClip& Clip) const
{
    for (int32_t i = 0; i < Loaded.GetTrackCount(); ++i) {
        const TTrack* track = Loaded.GetTrack(i);
        if (Clip.TrackMask[size_t(Loaded.TrackSlot(i))] == 'X' && track->Actor() && !m_numbering.HasActor(track->Actor()))
            return true;
    }
    return false;
}

void TCassetteCompiler::BringShot(const TClip& Clip)
{
    const std::string& path = Clip.ShotPath;
    if (ShotCacheBytes == 0) {
        m_current.clear();
        ApplyClip(*Shot, Clip);
        return;
    }
    if (!m_current.empty() && m_current == path && (!m_currentMoved || !BringsNewActors(*Shot, Clip))) {
        ApplyClipTracks(*Shot, Clip);
        return;
    }
    auto kept = std::find_if(m_loaded.begin(), m_loaded.end(), [&](const LoadedShot& l) { return l.Path == path; });
    if (kept != m_loaded.end() && BringsNewActors(*kept->Shot, Clip)) {
        m_loaded.erase(kept);
        kept = m_loaded.end();
    }
    if (kept != m_loaded.end()) {
        Shot->Exchange(*kept->Shot);
        const size_t bytes = kept->Bytes;
        if (m_current.empty() || m_current == path) {
            m_loaded.erase(kept);
        } else {
            kept->Path = m_current;
            kept->Bytes = m_currentBytes;
            kept->LastUse = ++m_uses;
        }
        m_current = path;
        m_currentBytes = bytes;
        m_currentMoved = true;
    } else {
        if (!m_current.empty() && m_current != path) {
            auto parked = std::make_unique<TShot>();
            Shot->Exchange(*parked);
            m_loaded.push_back({ m_current, std::move(parked), m_currentBytes, ++m_uses });
        }
        m_current.clear();
        Shot->LoadShot(path);
        m_current = path;
        m_currentBytes = shotBytes(*Shot);
        m_currentMoved = false;
    }
    ApplyClipTracks(*Shot, Clip);
    KeepWithinBound();
}

void TCassetteCompiler::KeepWithinBound()
{
    size_t total = m_currentBytes;
    for (const LoadedShot& l : m_loaded)
        total += l.Bytes;
    while (total > ShotCacheBytes && !m_loaded.empty()) {
        auto oldest = std::min_element(m_loaded.begin(), m_loaded.end(),
                                       [](const LoadedShot& a, const LoadedShot& b) { return a.LastUse < b.LastUse; });
        total -= oldest->Bytes;
        m_loaded.erase(oldest);
    }
}

void TCassetteCompiler::CompileClip(int32_t Index)
{
    SelectClip(Index);
    const TClip* clip = Film->GetClip(Index);
    m_status.Clip = Index + 1;
    m_status.ClipCount = Film->ClipCount();

    m_block->Clear();
    const QString shot = Logging() ? text(clip->ShotPath) + QStringLiteral("/") : QString();
    if (Logging())
        Log(QStringLiteral("Compile clip: ") + shot, m_out->size(), 0);
    // A track file that did not load keeps its byte of the mask; a clip that
    // asks for it goes without it, and says so.
    for (const TShot::TSkippedFile& skipped : Shot->SkippedFiles()) {
        if (skipped.Slot < kMaxShotTracks && clip->TrackMask[size_t(skipped.Slot)] == 'X')
            Error(QStringLiteral("ERROR - Track ") + text(skipped.Name) + QStringLiteral(" of shot ") + text(clip->ShotPath)
                  + QStringLiteral(" could not be read, the clip goes without it: ") + QString::fromUtf8(skipped.Why).simplified());
    }
    ShowProgress(clip->StartFrame, clip->StartFrame, clip->StopFrame);
    WriteClipBlock(*clip);
    m_currentMoved = true;
    if (Logging())
        Log(QStringLiteral("Done clip: ") + shot, m_out->size(), m_block->Size());
    m_compressor->Compress(m_block.get(), &m_out->sink());
    m_out->flushLarge();
    ShowProgress(100, 0, 100);
}

std::string TCassetteCompiler::FrameEvent(int32_t Frame) const
{
    return trimmedEvent(Shot->Events().GetFrameEvent(Frame));
}

int32_t TCassetteCompiler::CheckEvent(const std::string& Event, int32_t Frame)
{
    if (Event.empty())
        return -1;
    const int32_t object = m_numbering.FindObject(Event);
    if (object < 0 && !isTextCommand(Event[0]) && Event[0] != '*') {
        Error(LogText(QStringLiteral("ERROR - Invalid object ") + text(Event), 0, Frame));
    } else if (isTextCommand(Event[0]) && Event.size() - 1 > kMaxEventText) {
        Error(LogText(QStringLiteral("ERROR - Event text longer than %1 characters, cut: ").arg(kMaxEventText) + text(Event.substr(0, 40)) + QStringLiteral("..."),
                      0, Frame));
    }
    return object;
}

void TCassetteCompiler::WriteClipBlock(const TClip& Clip)
{
    const int32_t s = Clip.StartFrame;
    const int32_t e = Clip.StopFrame;
    // A cut that ends before it starts has no frame after the first.
    const uint32_t frames = e > s ? static_cast<uint32_t>(int64_t { e } - s) : 0;

    // The events of the cut from its first frame on, trimmed as they are
    // written, so that collecting and writing see the same texts. Frames past
    // the event list have none.
    std::vector<std::string> events;
    const auto last = static_cast<int32_t>(std::min<int64_t>(e, int64_t { Shot->Events().Count() } - 1));
    for (int32_t f = std::max(s, 0); f <= last; ++f) {
        std::string event = FrameEvent(f);
        if (!event.empty())
            events.push_back(std::move(event));
    }
    m_numbering.BeginClip();
    m_numbering.CollectObjects(events, [&](const std::string& name) {
        // A relative name is known by its shot too: it is taken in the
        // shot's folder.
        std::string key = isAbsolute(name) ? name : Clip.ShotPath + '\0' + name;
        const auto [known, added] = m_mediaExists.try_emplace(std::move(key), false);
        if (added) {
            const fs::path file = mediaFile(name, Clip.ShotPath);
            std::error_code ec;
            known->second = !file.empty() && fs::is_regular_file(file, ec);
        }
        return known->second;
    });

    TClipBlockWriter writer(m_block.get());
    WriteObjects(writer, Clip.ShotPath);
    const std::vector<TTrackMapEntry> map = BuildTrackMap(Clip);
    WriteActors(writer);
    writer.WriteTrackMap(map);

    // SelectClip left the shot at the cut's start unless OnClip moved it.
    if (Shot->CurrentFrame != s)
        Shot->GoToFrame(s);
    Shot->CamTrack->SetIndex(s);
    TFrameState start;
    // A clip that starts between camera keys starts under the last key
    // before it, not under a record that holds no camera.
    start.Camera = LastCameraKey(*Shot->CamTrack, s);
    Shot->CamTrack->GetAtmosphere(start.Atmosphere);
    start.Event = FrameEvent(s);
    start.ObjectIndex = CheckEvent(start.Event, s);
    writer.WriteClipStart(frames, start);
    WriteInitialSlides(writer, s);

    std::vector<TTrackSlide> slides(m_tracks.size());
    for (int64_t f = int64_t { s } + 1; f <= e; ++f) {
        const auto frame = static_cast<int32_t>(f);
        ShowProgress(frame, s, e);
        TFrameState state;
        state.Event = FrameEvent(frame);
        state.ObjectIndex = CheckEvent(state.Event, frame);
        Shot->CamTrack->SetIndex(frame);
        Shot->CamTrack->GetCamera(state.Camera);
        Shot->CamTrack->GetAtmosphere(state.Atmosphere);
        for (size_t t = 0; t < m_tracks.size(); ++t) {
            const tSlide* slide = m_tracks[t]->GetSlide(frame);
            slides[t] = { slide, slide ? slide->DeltaFlags(m_tracks[t]->GetSlide(frame - 1)) : uint8_t(0) };
        }
        writer.WriteFrame(state, slides);
        ++m_status.Frames;
        ShowStatus();
        if (m_block->Size() > static_cast<int64_t>(kMaxBlockSize))
            throw std::length_error("Clip too long for one cassette block: " + text(Clip.ShotPath).toStdString());
    }
}

void TCassetteCompiler::WriteObjects(TClipBlockWriter& Writer, const std::string& ShotPath)
{
    const std::vector<int32_t>& objects = m_numbering.NewObjects();
    Writer.WriteObjectCount(objects.size());
    for (int32_t number : objects) {
        const TCassetteNumbering::Object& object = m_numbering.ObjectAt(number);
        const fs::path file = mediaFile(object.FileName, ShotPath);
        const std::vector<uint8_t> data = platform::readWholeFile(file);
        if (data.size() > kMaxBlockSize)
            throw std::length_error("Media file too large for a cassette: " + file.string());
        if (Logging()) {
            Log(QStringLiteral("Write object: ") + text(object.FileName) + QStringLiteral("/  ") + kiloBytes(int64_t(data.size())) + QStringLiteral(" kB"),
                m_block->Position(), m_block->Size());
            LogLine(QStringLiteral("  from ") + QFile::decodeName(file.c_str()));
        }
        Writer.WriteObject(object.Kind, data.data(), static_cast<uint32_t>(data.size()));
    }
}

std::vector<TTrackMapEntry> TCassetteCompiler::BuildTrackMap(const TClip& Clip)
{
    // A track without an actor has nothing to show: it is left out of the
    // map, the first slides and the frames alike.
    m_tracks.clear();
    std::vector<TTrackMapEntry> map;
    // Each track takes its own byte of the mask, also behind a track file
    // that did not load.
    for (int32_t i = 0; i < Shot->GetTrackCount(); ++i) {
        TTrack* track = Shot->GetTrack(i);
        if (Clip.TrackMask[size_t(Shot->TrackSlot(i))] != 'X' || !track->Actor())
            continue;
        const int32_t actor = m_numbering.AddActor(track->Actor());
        ++m_status.ActorUses;
        m_tracks.push_back(track);
        map.push_back({ static_cast<uint8_t>(actor), static_cast<uint8_t>(track->TrackKind) });
    }
    if (map.size() > kMaxClipTracks)
        throw std::length_error("More than " + std::to_string(kMaxClipTracks) + " tracks in one clip");
    ShowStatus();
    return map;
}

void TCassetteCompiler::WriteActors(TClipBlockWriter& Writer)
{
    // The writer stores each actor in phase 0 and visible: copies take that,
    // the shot's actors stay as the editor shows them.
    if (m_numbering.NewActors().size() > kMaxClipActors)
        throw std::length_error("More than " + std::to_string(kMaxClipActors) + " new actors in one clip");
    std::vector<std::unique_ptr<tactor>> copies;
    std::vector<tactor*> actors;
    for (tactor* actor : m_numbering.NewActors()) {
        copies.push_back(actor->Clone());
        actors.push_back(copies.back().get());
    }
    Writer.WriteActors(actors);
}

void TCassetteCompiler::WriteInitialSlides(TClipBlockWriter& Writer, int32_t Frame)
{
    std::vector<std::unique_ptr<tSlide>> captured;
    std::vector<const tSlide*> slides;
    for (TTrack* track : m_tracks) {
        track->SetFrame(Frame);
        tSlide* slide = track->GetComposedSlide();
        if (!slide) {
            track->SetFrame(std::max(track->GetSlideCount() - 1, 0));
            slide = track->GetComposedSlide();
        }
        if (!slide) {
            captured.push_back(std::make_unique<tSlide>(track->Actor()->Start));
            captured.back()->Capture(track->Actor());
            slide = captured.back().get();
        }
        slides.push_back(slide);
    }
    Writer.WriteInitialSlides(slides);
}

void TCassetteCompiler::FinishCassette()
{
    const int64_t size = m_out->size();
    Log(QStringLiteral("Done compile: ") + m_capt + QStringLiteral(" "), size, m_block->Size());
    Log(QStringLiteral("Size of cassette file: ") + kiloBytes(size) + QStringLiteral(" kB"), 0, 0);
    m_out->Commit();
    m_status.FileSize = size;
    m_out.reset();
    m_compressor.reset();
    m_block->Clear();
}
