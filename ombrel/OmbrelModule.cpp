// libombrel.so has no exports: loading it is the whole interface. When the
// program loads it at start-up (before any window exists), the constructor
// below hands the built-in skin archive to lumbric's image store, after which
// every skin image is drawn by its file name. The archive stays in the
// module's read-only data for the life of the process; the store decodes and
// owns the images.

#include "ombrel/SkinArchive.h"
#include "ui/lumbric/CPaintManager.h"

namespace {

// liblumbric.so is a dependency of this module, so its initialisers (the
// store itself) have run before this one.
__attribute__((constructor)) void HandSkinToImageStore()
{
    // An archive that came out empty leaves the store as it is: the program
    // then runs without skin images, as it does without this module.
    if (ombrel::kSkinArchiveSize == 0)
        return;
    // The count of images added is of no use here: a name that did not make
    // it simply fails to draw, and the controls draw without it.
    thePaintManager.AddImageFromZIP(ombrel::kSkinArchive, kZipFromMemory,
                                    qint64(ombrel::kSkinArchiveSize));
}

} // namespace
