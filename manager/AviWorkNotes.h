#pragma once
// Notes of the videos being exported, so that the work file of an export
// that was killed is found at the next export wherever its video lay. An
// export notes its video in the cache folder and holds the note locked while
// it writes; a note nobody holds belongs to a killed export, and its video's
// abandoned work files go with it.
//
// Main thread only.

#include <filesystem>

namespace manager {

class TAviWorkNote {
public:
    // Notes Video for the span of this object; a note that cannot be made
    // only means that a kill of this export is not cleaned up later.
    explicit TAviWorkNote(const std::filesystem::path& Video);
    ~TAviWorkNote();
    TAviWorkNote(const TAviWorkNote&) = delete;
    TAviWorkNote& operator=(const TAviWorkNote&) = delete;

    // Removes the work files of every killed export, and their notes.
    // Returns how many work files went.
    static int SweepAbandoned();
    // Where the notes live.
    static std::filesystem::path Folder();

private:
    std::filesystem::path m_note;
    int m_lock = -1;
};

}
