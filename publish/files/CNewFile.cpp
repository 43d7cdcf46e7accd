/*
 * Builds a file under a temporary name in the target's own folder and gives it the target's name
 * in one step. Calls run Open, Write as often as needed, then Commit, which closes the descriptor
 * itself; WriteAll does the whole sequence. The descriptor and the temporary name record what
 * still has to be cleaned up, and Discard, also run by the destructor, releases both. A failed
 * Write or Close marks the object as failed, and Commit then refuses until Open starts afresh.
 */
#include "publish/files/CNewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace {

std::string FolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1);
}

std::string NameOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name nobody else picks: the process, a counter and random letters.
std::string TemporaryNameFor(const std::string &path)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tail;
    for (int i = 0; i < 8; ++i)
        tail += kLetters[random() % (sizeof kLetters - 1)];
    // Hidden, and short enough for long target names.
    std::string name = NameOf(path);
    // The cut leaves room for the additions: 128 bytes plus at most 36 for dots, process, counter,
    // letters and suffix stay below the 255 bytes Linux file systems commonly allow.
    if (name.size() > 128)
        name.resize(128);
    return FolderOf(path) + "." + name + "." + std::to_string(getpid()) + "-"
           + std::to_string(counter.fetch_add(1)) + "-" + tail + ".new";
}

} // namespace

CNewFile::CNewFile(std::string path) : m_path(std::move(path)) {}

CNewFile::~CNewFile()
{
    Discard();
}

bool CNewFile::Fail(const std::string &what, int error)
{
    m_failed = true;
    m_error = what + ": " + std::strerror(error);
    return false;
}

bool CNewFile::Open()
{
    // Drops an attempt still in progress, so one object can be opened again.
    Discard();
    m_failed = false;
    m_error.clear();
    if (m_path.empty() || m_path.back() == '/')
        return Fail("Cannot write " + m_path, EISDIR);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryNameFor(m_path);
        // O_EXCL with O_CREAT never opens an existing entry, a link included.
        const int fd = ::open(candidate.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = candidate;
            return true;
        }
        // Only a name clash is worth another candidate; a missing folder, for example, would fail
        // the same way each time.
        if (errno != EEXIST)
            return Fail("Cannot create a file beside " + m_path, errno);
    }
    return Fail("Cannot create a file beside " + m_path, EEXIST);
}

bool CNewFile::Write(std::string_view bytes)
{
    if (m_fd < 0)
        return Fail("Cannot write " + m_path, EBADF);
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail("Cannot write " + m_path, errno);
        }
        // Without this a write that takes nothing would loop forever; it is reported as a full
        // disk.
        if (written == 0)
            return Fail("Cannot write " + m_path, ENOSPC);
        // One call may take less than asked: if 4096 of 10000 bytes go out, the loop continues
        // with the other 5904.
        bytes.remove_prefix(size_t(written));
    }
    return true;
}

bool CNewFile::Close()
{
    if (m_fd < 0)
        return !m_temporary.empty();
    const int fd = m_fd;
    // Given up before the call because Linux frees the number even when close reports an error; a
    // second close could hit a descriptor opened since.
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail("Cannot write " + m_path, errno);
    return true;
}

bool CNewFile::Commit(bool replace)
{
    // The failed flag matters after an unsuccessful Close: the temporary name is still set, so a
    // second Close returns true.
    if (!Close() || m_failed || m_temporary.empty()) {
        if (m_error.empty())
            m_error = "Cannot write " + m_path;
        Discard();
        return false;
    }
    if (replace) {
        // rename replaces a link at the target by the file; it never follows it.
        if (::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
            // Saved first, since the calls in Discard may change errno.
            const int error = errno;
            Discard();
            return Fail("Cannot replace " + m_path, error);
        }
    } else {
        // link refuses any existing entry, a dangling link included.
        if (::link(m_temporary.c_str(), m_path.c_str()) != 0) {
            const int error = errno;
            Discard();
            return Fail("Cannot write " + m_path, error);
        }
        ::unlink(m_temporary.c_str());
    }
    // Tells the destructor's Discard that nothing is left to remove.
    m_temporary.clear();
    return true;
}

void CNewFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool CNewFile::WriteAll(const std::string &path, std::string_view bytes, std::string *error)
{
    CNewFile file(path);
    const bool written = file.Open() && file.Write(bytes) && file.Commit();
    if (!written && error)
        *error = file.Error();
    return written;
}
