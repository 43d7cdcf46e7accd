#pragma once

// The album the publishing benchmarks share: four panels a page in a 2 x 2
// layout, one margin unit apart, showing bench::MakePhoto photos in turn.

#include <memory>

#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/CLayout.h"
#include "app/IPhotoList.h"
#include "bench/BenchSupport.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/CPhotoPanel.h"
#include "page/IPageOwner.h"

namespace bench {

// Four panels, each a quarter of the page, with one margin unit around and
// between them.
inline CLayout TwoByTwoLayout()
{
    CLayout layout;
    for (int i = 0; i < 4; ++i) {
        auto panel = std::make_unique<CPanelGeometry>();
        panel->SetAttribute(QStringLiteral("left"), QString::number(0.5 * (i % 2)));
        panel->SetAttribute(QStringLiteral("top"), QString::number(0.5 * (i / 2)));
        panel->SetAttribute(QStringLiteral("width"), QStringLiteral("0.5"));
        panel->SetAttribute(QStringLiteral("height"), QStringLiteral("0.5"));
        panel->SetAttribute(QStringLiteral("LM"), QStringLiteral("1"));
        panel->SetAttribute(QStringLiteral("TM"), QStringLiteral("1"));
        panel->SetAttribute(QStringLiteral("RM"), QStringLiteral("-2"));
        panel->SetAttribute(QStringLiteral("BM"), QStringLiteral("-2"));
        layout.AppendPanel(std::move(panel));
    }
    return layout;
}

// Such an album of pageCount pages saved in a temporary folder as the
// program would leave it, its photoCount photos in its Photos folder.
struct SavedAlbum {
    SavedAlbum(QSize pageSize, int frame, int margin, int pageCount, int photoCount)
    {
        CKestrineProject project;
        project.Create(dir.path(), QStringLiteral("Bench"));
        project.SetPageWidth(pageSize.width());
        project.SetPageHeight(pageSize.height());
        CPlainPhotoList photos;
        for (int i = 0; i < photoCount; ++i) {
            const QString path = project.PhotosFolder() + QStringLiteral("photo%1.jpg").arg(i);
            MakePhoto(i).save(path, "JPEG", 90);
            photos.AddPhoto(path);
        }
        const CLayout layout = TwoByTwoLayout();
        CPageItem::Settings settings;
        settings.pageSize = pageSize;
        settings.frameSize = frame;
        settings.margin = margin;
        settings.frameColor = 0xFF202020;
        settings.backgroundColor = 0xFFFFFFFF;
        CPlainPageOwner owner;
        CPageCollection pages(&owner);
        for (int p = 0; p < pageCount; ++p) {
            const QString path = project.NewPagePath();
            std::unique_ptr<CPageItem> page = CPageItem::Create(&layout, &owner, &project, path, QSize(), settings);
            for (int i = 0; i < 4; ++i)
                page->Layout().PanelAt(i)->SetPhoto(photos.PhotoAt((p * 4 + i) % photoCount));
            owner.AppendKey(path);
            pages.Insert(std::move(page));
        }
        saved = project.Save(&photos, &pages);
        file = project.ProjectFile();
    }

    QTemporaryDir dir;
    QString file;
    bool saved = false;
};

} // namespace bench
