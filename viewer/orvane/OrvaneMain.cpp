// Orvane.exe, the standalone viewer of a published book (Windows only).
//
// The publisher appends the book to a copy of this program as a section
// ".Zintu". When started, the viewer maps its own file, finds the book,
// unpacks it into a fresh folder under the user's temporary folder and opens
// its start page (the browser viewer book.html, else index.html) in the
// default browser. Everything that can be tested on any system lives in the
// portable files beside this one.

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <filesystem>
#include <string>

#include "viewer/orvane/BookUnpacker.h"
#include "viewer/orvane/OrvanePayload.h"

namespace {

constexpr wchar_t kCaption[] = L"Orvane";

std::wstring Widen(const std::string &text)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text has to leave early.
    if (text.empty())
        return {};
    // The first call only measures. As the length is passed explicitly, no terminating NUL is
    // counted and the result has its exact size.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// Returns the exit code, so wWinMain can report and leave in one statement.
int ShowError(const std::wstring &text)
{
    MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
    return 1;
}

std::wstring OwnPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A path that does not fit is cut and the full buffer size returned, so only a smaller
        // length proves it complete. Otherwise the buffer doubles, from 260 to 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A read-only mapping of a whole file.
class CMappedFile {
public:
    // Stops at the first step that fails and leaves m_view null, which is how callers notice the
    // failure. The destructor releases whatever was obtained until then.
    explicit CMappedFile(const std::wstring &path)
    {
        m_file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_file == INVALID_HANDLE_VALUE)
            return;
        LARGE_INTEGER size{};
        // An empty file cannot be mapped, and the upper limit keeps the view below 2 GiB.
        if (!GetFileSizeEx(m_file, &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF)
            return;
        m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (!m_mapping)
            return;
        m_view = static_cast<const uint8_t *>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
        if (m_view)
            m_size = static_cast<size_t>(size.QuadPart);
    }
    ~CMappedFile()
    {
        if (m_view)
            UnmapViewOfFile(m_view);
        if (m_mapping)
            CloseHandle(m_mapping);
        // CreateFileW reports failure with INVALID_HANDLE_VALUE but CreateFileMappingW with null,
        // hence the two different tests.
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
    }
    // A copy would unmap the view and close the handles a second time.
    CMappedFile(const CMappedFile &) = delete;
    CMappedFile &operator=(const CMappedFile &) = delete;

    const uint8_t *Data() const { return m_view; }
    size_t Size() const { return m_size; }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    HANDLE m_mapping = nullptr;
    const uint8_t *m_view = nullptr;
    size_t m_size = 0;
};

// %TEMP%\Orvane-<GUID>\, made here and now, so nothing else can be in it.
std::filesystem::path MakeFreshFolder(std::wstring *reason)
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // When the buffer is too small, GetTempPathW returns the size it needs, so a length above
    // MAX_PATH is a failure as well.
    if (length == 0 || length > MAX_PATH) {
        *reason = L"The temporary folder cannot be found.";
        return {};
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        GUID guid;
        wchar_t text[64];
        if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 64) == 0)
            break;
        std::wstring name(text);
        // StringFromGUID2 gives 38 characters with the braces, so 36 remain.
        name = L"Orvane-" + name.substr(1, name.size() - 2); // without the braces
        const std::filesystem::path folder = std::filesystem::path(temp) / name;
        // CreateDirectoryW fails on a name that exists, so success proves the folder is new. Only
        // that collision is worth another GUID; other errors end the loop.
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    *reason = L"A folder for the book cannot be made in " + std::wstring(temp);
    return {};
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    // archive will point into this mapping, so self has to live until UnpackBook has returned.
    const CMappedFile self(OwnPath());
    if (!self.Data())
        return ShowError(L"The viewer cannot read its own program file.");

    PayloadSpan archive;
    std::string reason;
    // archive is filled in only for Found; the other cases all return here.
    switch (FindPayload(self.Data(), self.Size(), &archive, &reason)) {
    case PayloadStatus::Found:
        break;
    case PayloadStatus::NoPayload:
        return ShowError(L"This viewer holds no book.\n\n"
                         L"Publish an album as EXE with Pagora to make a viewer with the book inside.");
    case PayloadStatus::NotAProgram:
    case PayloadStatus::Damaged:
        return ShowError(L"The book inside this viewer is damaged and cannot be shown.\n\n(" + Widen(reason) + L")");
    }

    std::wstring folderError;
    const std::filesystem::path folder = MakeFreshFolder(&folderError);
    if (folder.empty())
        return ShowError(folderError);

    const UnpackResult unpacked = UnpackBook(archive.data, archive.size, folder);
    if (!unpacked.ok) {
        // An error while removing the partial folder is dropped, so that the message gives the
        // reason the unpacking failed.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return ShowError(L"The book inside this viewer cannot be unpacked.\n\n(" + Widen(unpacked.error) + L")");
    }
    if (unpacked.startPage.empty())
        return ShowError(L"The book inside this viewer has no page to open.");

    const std::wstring page = unpacked.startPage.wstring();
    const std::wstring pageFolder = unpacked.startPage.parent_path().wstring();
    const auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, pageFolder.c_str(), SW_SHOWMAXIMIZED));
    // ShellExecuteW returns a value above 32 on success, not a real handle. The folder stays, so
    // the user can still open the book by hand.
    if (opened <= 32)
        return ShowError(L"No web browser could be started to show the book.\n\nIt is unpacked in " + pageFolder);

    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
