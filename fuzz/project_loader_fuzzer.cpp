// A project file is outside input: it may come from another machine, an
// older program or a damaged disk. Opening it must refuse or read it, never
// crash, read out of bounds or loop, whatever its bytes (any encoding the
// XML parser detects, any structure, any attribute values).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/CKestrineProject.h"
#include "app/CPhotoReferenceCount.h"
#include "app/IPageList.h"
#include "app/IPhotoList.h"
#include "page/CPhotoPanel.h"

namespace {

// Reads what the page collection reads of each page's panels, so panel
// values and stored paths are exercised too.
class CPanelPageList final : public IPageList {
public:
    void SaveAll(pugi::xml_node, const CKestrineProject &) override {}
    void LoadAll(pugi::xml_node pages, CKestrineProject &project) override
    {
        for (pugi::xml_node page : pages.children("Page")) {
            paths.append(project.FromStoredPath(
                QString::fromUtf8(page.attribute("File").value())));
            for (pugi::xml_node panel : page.child("Layout").children("Panel")) {
                auto loaded = std::make_unique<CPhotoPanel>();
                loaded->Load(panel, project);
                panels.push_back(std::move(loaded));
            }
        }
    }
    QStringList paths;
    std::vector<std::unique_ptr<CPhotoPanel>> panels;
};

// In memory where the system offers it: the file is rewritten for every
// input, and a disk would make that the bottleneck.
QString TemporaryTemplate()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    return base + QStringLiteral("/pagora-project-fuzz-XXXXXX");
}

struct ProjectFolder {
    ProjectFolder() : folder(TemporaryTemplate())
    {
        if (!folder.isValid())
            std::abort();
        for (const char *sub : {"Photos", "Pages", "Publish"})
            QDir().mkpath(folder.path() + QLatin1Char('/') + QLatin1String(sub));
        file = folder.path() + QStringLiteral("/Fuzz.kst");
    }
    QTemporaryDir folder;
    QString file;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ProjectFolder project;
    {
        QFile out(project.file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        CKestrineProject opened;
        CPanelPageList pages;
        CPlainPhotoList photos;
        if (opened.Open(&pages, project.file, &photos)) {
            // Whatever was read must survive a round trip through Save.
            opened.Save(&photos, &pages);
        }
    }
    CPhotoReferenceCount::Clear();
    return 0;
}
