/*
 * Builds an album from a folder of photos: the arguments are parsed, the folders are checked, the
 * application is started, and then a project is created, filled with copies of the photos, laid
 * out and saved. The parser only fills the options and an error text; printing and the exit status
 * belong to the run function. Checks that need no project come before StartApplication and can
 * return at once, while everything after a successful start has to reach ShutdownApplication.
 */
#include "program/NewCommand.h"

#include <cstdio>

#include <QFileInfo>
#include <QRegularExpression>

#include "app/AppStartup.h"
#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "app/ProjectLimits.h"
#include "page/AlbumFill.h"
#include "page/CPageCollection.h"
#include "page/CPageItem.h"
#include "page/IPageOwner.h"
#include "publish/files/FileHelpers.h"

namespace {

const char kUsage[] = "usage: pagora new FOLDER_OF_PHOTOS --out FOLDER [--name NAME] [--size WxH]\n"
                      "                  [--margin N] [--frame N]\n";

// The New Project dialog's range for margins and frames.
constexpr int kMaxMarginOrFrame = 100;

// Returns 1 so that an early check can end the run with it. Once the application is started the
// result is dropped, because status is already 1 there and the shutdown must still run.
int Fail(const QString &reason)
{
    std::fprintf(stderr, "pagora new: %s\n", qUtf8Printable(reason));
    return 1;
}

// Writes value even when it returns false: text that is no number leaves 0, and 101 is stored
// before the range check refuses it. Callers must not use the field after a failure.
bool ParseCount(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= 0 && value <= kMaxMarginOrFrame;
}

} // namespace

// Goes through the arguments once, taking a word without -- as the photo folder and every option
// together with the word after it. When an option is repeated the last value wins. After a false
// return options may be partly filled.
bool ParseNewArguments(const QStringList &args, NewCommandOptions &options, QString &error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            if (!options.photos.isEmpty()) {
                error = QStringLiteral("more than one photo folder given: %1").arg(arg);
                return false;
            }
            options.photos = arg;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(arg);
            return false;
        }
        // The next word is taken whatever it looks like, so "--out --name" makes --name the output
        // folder. The increment keeps the loop from reading it again.
        const QString value = args[++i];
        if (arg == QLatin1String("--out")) {
            options.out = value;
        } else if (arg == QLatin1String("--name")) {
            // The name becomes one folder below the output folder, so a slash or a dot name, which
            // would lead somewhere else, is refused.
            if (value.isEmpty() || value.contains(QLatin1Char('/')) || value == QLatin1String(".")
                || value == QLatin1String("..")) {
                error = QStringLiteral("the name %1 is not a plain file name").arg(value);
                return false;
            }
            options.name = value;
        } else if (arg == QLatin1String("--size")) {
            // Five digits at most keep toInt in range. 800x600 gives the captures 800 and 600;
            // without a match the default QSize is used, which is not valid and so fails the next
            // test.
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$")).match(value);
            const QSize size = match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
            if (!size.isValid() || size.width() < kMinPageSide || size.width() > kMaxPageSide
                || size.height() < kMinPageSide || size.height() > kMaxPageSide) {
                error = QStringLiteral("page size %1 is not WIDTHxHEIGHT with sides from %2 to %3 pixels")
                            .arg(value).arg(kMinPageSide).arg(kMaxPageSide);
                return false;
            }
            options.size = size;
        } else if (arg == QLatin1String("--margin") || arg == QLatin1String("--frame")) {
            // The reference lets both options share one check. 0 is a real choice, since only a
            // negative field means that nothing was given.
            int &field = arg == QLatin1String("--margin") ? options.margin : options.frame;
            if (!ParseCount(value, field)) {
                error = QStringLiteral("%1 takes a whole number from 0 to %2, not %3")
                            .arg(arg).arg(kMaxMarginOrFrame).arg(value);
                return false;
            }
        } else {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
    }
    if (options.photos.isEmpty()) {
        error = QStringLiteral("no photo folder given");
        return false;
    }
    if (options.out.isEmpty()) {
        error = QStringLiteral("no output folder given (--out FOLDER)");
        return false;
    }
    return true;
}

int RunNewCommand(const QStringList &args)
{
    NewCommandOptions options;
    QString error;
    if (!ParseNewArguments(args, options, error)) {
        std::fprintf(stderr, "pagora new: %s\n%s", qUtf8Printable(error), kUsage);
        return 2;
    }
    const QString photoFolder = QFileInfo(options.photos).absoluteFilePath();
    if (!IsExistingFolder(photoFolder))
        return Fail(QStringLiteral("no such folder: %1").arg(photoFolder));
    // Taken from the absolute path, so a photo folder given as "." still yields the current
    // folder's name. The root folder has no name, which the next check catches.
    const QString name = options.name.isEmpty() ? QFileInfo(photoFolder).fileName() : options.name;
    if (name.isEmpty())
        return Fail(QStringLiteral("give the album a name (--name NAME)"));
    const QString out = QFileInfo(options.out).absoluteFilePath();
    const QString albumFolder = out + QLatin1Char('/') + name;
    // A link counts as taken even when its target is missing: exists follows links and is false
    // for a broken one.
    if (QFileInfo::exists(albumFolder) || IsSymbolicLink(albumFolder))
        return Fail(QStringLiteral("%1 is there already; choose another name or folder").arg(albumFolder));
    // Comes after the checks above because EnsureFolder may create the folder; a wrong photo
    // folder or a taken name thus leaves nothing behind.
    if (!EnsureFolder(out) || !QFileInfo(out).isWritable())
        return Fail(QStringLiteral("cannot write to the folder %1").arg(out));

    const QStringList photos = AlbumFill::PhotosInFolder(photoFolder);
    if (photos.isEmpty())
        return Fail(QStringLiteral("no photos Pagora can read in %1").arg(photoFolder));

    StartupOptions startup;
    startup.registerFileAssociation = false;
    if (!StartApplication(startup))
        return 1;

    // Stays 1 until the save has succeeded, so every branch that ends early reports failure. The
    // inner block destroys the pages, their owner and the photo list before the application is
    // shut down.
    int status = 1;
    {
        CKestrineProject &project = CKestrineProject::Instance();
        if (!project.Create(out, name)) {
            Fail(QStringLiteral("cannot create the album %1: %2").arg(albumFolder, project.ErrorString()));
        } else {
            // These setters must run before the page settings below are filled, as those are read
            // back from the project and not from the options.
            if (options.size.isValid()) {
                project.SetAutoPageSize(false);
                project.SetPageWidth(options.size.width());
                project.SetPageHeight(options.size.height());
            }
            if (options.margin >= 0)
                project.SetPanelMargin(options.margin);
            if (options.frame >= 0)
                project.SetFrameSize(options.frame);

            CPlainPhotoList imported;
            QStringList refused;
            for (const QString &photo : photos) {
                // An empty path marks a photo that could not be copied, and the run goes on with
                // the others: if 3 of 10 are refused, 7 are laid out and the status can still be
                // 0.
                const QString copy = project.ImportPhotoAsNew(photo);
                if (copy.isEmpty())
                    refused.append(photo);
                else
                    imported.AddPhoto(copy);
            }
            for (const QString &photo : refused)
                std::fprintf(stderr, "pagora new: could not copy %s into the album\n", qUtf8Printable(photo));

            // The collection is built on a pointer to the owner, so the owner is declared first
            // and destroyed last.
            CPlainPageOwner owner;
            CPageCollection pages(&owner);
            CPageItem::Settings settings;
            settings.pageSize = QSize(project.PageWidth(), project.PageHeight());
            settings.frameSize = project.FrameSize();
            settings.margin = project.PanelMargin();
            settings.frameColor = project.FrameColor();
            settings.backgroundColor = project.BackgroundColor();
            const CPagePlacement placement{settings.pageSize, settings.frameSize, settings.margin};
            // The move hands the page to the collection, so it is looked up again by its path for
            // the pointer to return. The key is appended only after the insert has succeeded,
            // which keeps the owner's list free of pages the collection refused.
            const auto makePage = [&](const CLayout &layout) -> CPageItem * {
                const QString path = project.NewPagePath();
                std::unique_ptr<CPageItem> page =
                    CPageItem::Create(&layout, &owner, &project, path, QSize(), settings);
                if (!page || !pages.Insert(std::move(page)))
                    return nullptr;
                owner.AppendKey(path);
                return pages.Find(path);
            };
            // The paths come from the imported list, so the pages are laid out with the album's
            // copies and not with the source files.
            QStringList photoPaths;
            for (int i = 0; i < imported.PhotoCount(); ++i)
                photoPaths.append(imported.PhotoAt(i));
            const QList<CPageItem *> made = AlbumFill::AddPages(photoPaths, placement, makePage);
            if (made.isEmpty() && !photoPaths.isEmpty()) {
                Fail(QStringLiteral("no page could be laid out (check the layouts of Config/App.config)"));
            } else if (!project.Save(&imported, &pages)) {
                Fail(QStringLiteral("cannot save the album %1: %2").arg(project.ProjectFile(), project.ErrorString()));
            } else {
                // This function prints only this path on stdout and its messages on stderr, so a
                // calling script can capture the path alone.
                std::printf("%s\n", qUtf8Printable(project.ProjectFile()));
                std::fflush(stdout);
                status = 0;
            }
        }
    }
    ShutdownApplication();
    return status;
}
