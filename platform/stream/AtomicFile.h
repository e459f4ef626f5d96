#pragma once
// A file that is written whole or not at all. The bytes go to a temporary
// file made exclusively beside the target under an unpredictable name (never
// through a link, never an existing file), and Commit flushes it to disk,
// gives it the target's permission bits (a new file the user's umask) and
// renames it over the target. Until then, and whenever anything fails, the
// target stays as it was; an uncommitted temporary file is removed when the
// object goes. The temporary file is locked (flock) while it is written, so
// that one left by a killed process can be told from one being written.
//
// Every file the programs write goes through this class or writeFileAtomically.

#include "platform/stream/Stream.h"

#include <filesystem>
#include <memory>

namespace platform {

// Whether Commit may replace a file that exists under the target's name.
enum class ReplaceTarget { Allowed, Never };

class AtomicFile {
public:
    // Makes the temporary file; throws IoError (for instance when the
    // target's folder does not exist).
    explicit AtomicFile(std::filesystem::path target, ReplaceTarget replace = ReplaceTarget::Allowed);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The temporary file; seekable, positioned at its start.
    FileStream& stream() { return *m_stream; }
    const std::filesystem::path& target() const { return m_target; }
    const std::filesystem::path& temporaryPath() const { return m_temp; }

    // Puts the file in the target's place; throws IoError and leaves the
    // target as it was when it cannot (a full disk, a target that exists
    // under ReplaceTarget::Never). Only once.
    void Commit();
    // Removes the temporary file now; the target stays as it was.
    void Discard();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    ReplaceTarget m_replace;
    std::unique_ptr<FileStream> m_stream;
};

// The prefix that every temporary file of AtomicFile starts with, so that
// one left by a killed process can be told apart: "." and the target's name.
std::string atomicTemporaryPrefix(const std::filesystem::path& target);

// Removes the temporary files for target that killed writers left in its
// folder: this user's regular files under the prefix that no writer holds
// locked. Returns how many went.
int removeAbandonedTemporaries(const std::filesystem::path& target);

}
