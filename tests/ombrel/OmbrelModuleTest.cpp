// Loading libombrel.so fills lumbric's image store with the skin.

#include <dlfcn.h>

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include "tests/ombrel/SkinTable.h"
#include "ui/lumbric/CPaintManager.h"

namespace {

// Returns the uncompressed bytes of one entry of the archive at OMBREL_SKIN_ZIP, matched with
// case. The && chain stops at the first failing step, which leaves the array empty.
QByteArray ArchiveEntry(const char *name)
{
    QByteArray data;
    unzFile zip = unzOpen64(OMBREL_SKIN_ZIP);
    if (zip && unzLocateFile(zip, name, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        data.resize(qsizetype(info.uncompressed_size));
        // Shrinks to the bytes really read; a negative error code counts as 0.
        data.resize(qMax(0, unzReadCurrentFile(zip, data.data(), unsigned(data.size()))));
        unzCloseCurrentFile(zip);
    }
    if (zip)
        unzClose(zip);
    return data;
}

TEST(OmbrelModuleTest, LoadingTheModuleFillsTheImageStoreWithEverySkinImage)
{
    // Emptied first, so that an image found later can only have come from loading the module.
    thePaintManager.RemoveAllImages();
    ASSERT_EQ(thePaintManager.GetImage(QStringLiteral("vl_normal.png")), nullptr);

    // RTLD_NOW makes an unresolved symbol fail here. No function of the module is called: loading
    // alone must fill the store.
    void *module = dlopen(PAGORA_BIN_DIR "/libombrel.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();

    const auto expected = ExpectedSkinImages();
    // The count catches extra images, the loop missing ones.
    EXPECT_EQ(thePaintManager.ImageCount(), int(expected.size()));
    for (const auto &image : expected) {
        SCOPED_TRACE(image.name.toStdString());
        const TImageInfo *info = thePaintManager.GetImage(image.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->width, image.width);
        EXPECT_EQ(info->height, image.height);
    }

    // The module carries the archive of this build, not a stale one.
    const QImage built = QImage::fromData(ArchiveEntry("screen_splash.png"), "PNG")
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const TImageInfo *splash = thePaintManager.GetImage(QStringLiteral("screen_splash.png"));
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->hasAlpha);
    // QImage equality also compares formats, hence the conversion of the built image above.
    EXPECT_EQ(splash->bitmap, built);

    // The module exports nothing of its own.
    EXPECT_EQ(dlsym(module, "kSkinArchive"), nullptr);
    // The mangled spelling of ombrel::kSkinArchive.
    EXPECT_EQ(dlsym(module, "_ZN6ombrel12kSkinArchiveE"), nullptr);
    dlclose(module);
}

} // namespace
