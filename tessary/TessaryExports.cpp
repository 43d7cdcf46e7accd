// The three exports of libtessary.so. Everything else in the library is
// hidden (tessary.map); the exports catch everything, since nothing may
// unwind into the program through a C call.

#include "tessary/Tessary.h"

#include <string>

#include "tessary/CFrameBuilder.h"

#ifdef TESSARY_WITH_BROWSER_VIEWER
#include "viewer/web/BrowserViewer.h"
#endif

#define TESSARY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The modern flip-book viewer goes next to index.html, so the folder opens in
// browsers that no longer run the movie.
void WriteBrowserViewerBeside(const char *path)
{
#ifdef TESSARY_WITH_BROWSER_VIEWER
    CFrameBuilder::PathParts parts;
    if (!CFrameBuilder::SplitPath(path, &parts))
        return;
    std::string error;
    if (!WriteBrowserViewer(parts.folder + "/", &error)) {
        const std::string text = "Fail to build the book viewer!\n" + error;
        ShowTessaryMessage(text.c_str(), "Tessary.dll");
    }
#else
    (void)path;
#endif
}

int32_t RunExport(const char *path, uint32_t colour, int movieId)
{
    try {
        const int result = CFrameBuilder().Build(path, colour, movieId);
        if (result == 0)
            WriteBrowserViewerBeside(path);
        return result;
    } catch (...) {
        return -1;
    }
}

} // namespace

TESSARY_EXPORT int32_t work(const char *path, int32_t, int32_t, uint32_t colour)
{
    return RunExport(path, colour, kTessaryMovieWork);
}

TESSARY_EXPORT int32_t work2(const char *path, int32_t, int32_t, uint32_t colour)
{
    return RunExport(path, colour, kTessaryMovieWork2);
}

TESSARY_EXPORT int32_t work_free(const char *path, int32_t, int32_t, uint32_t colour)
{
    return RunExport(path, colour, kTessaryMovieWorkFree);
}
