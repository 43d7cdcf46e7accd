#pragma once

// One output file written as a new file: the bytes go to a fresh name in the
// target's folder (created exclusively, so never an existing file or a link
// placed there), and only a complete file is renamed over the target. A link
// at the target's name is replaced by the file, never written through; a
// failed or abandoned write leaves the old target as it was and no
// temporary file behind.
//
// Plain C++ on POSIX calls (no Qt): the frame builder and the browser viewer
// in libtessary.so use it as well as the program's own writers.
//
// Not shared between threads; separate objects may be used on any thread.

#include <string>
#include <string_view>

class CNewFile {
public:
    explicit CNewFile(std::string path);
    ~CNewFile(); // discards the file unless it was committed
    CNewFile(const CNewFile &) = delete;
    CNewFile &operator=(const CNewFile &) = delete;

    // Makes the temporary file (permissions 0666 less the umask) in the
    // target's folder, which must exist. False with Error() set otherwise.
    bool Open();
    // The open descriptor, or -1.
    int Descriptor() const { return m_fd; }
    // The temporary file's path while it exists; writers that open a path
    // themselves may write there once Close() gave the descriptor up.
    const std::string &TemporaryPath() const { return m_temporary; }
    const std::string &Path() const { return m_path; }

    // Writes all of bytes at the current offset; false (and the error kept)
    // when anything is short.
    bool Write(std::string_view bytes);
    // Closes the descriptor; the temporary file stays until Commit/Discard.
    bool Close();
    // Renames the temporary file over the target. With replace false an
    // existing entry at the target (a link included) makes it fail instead.
    bool Commit(bool replace = true);
    // Removes the temporary file.
    void Discard();

    // Why the last call failed.
    const std::string &Error() const { return m_error; }

    // The whole file in one go; false with *error set when it is not written.
    static bool WriteAll(const std::string &path, std::string_view bytes, std::string *error);

private:
    bool Fail(const std::string &what, int error);

    std::string m_path;
    std::string m_temporary;
    std::string m_error;
    int m_fd = -1;
    bool m_failed = false;
};
