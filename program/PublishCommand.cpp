/*
 * Publishes a project from the command line. The arguments become settings plus flags for what was
 * given, the opened project fills in the choices that were not given, and the pipeline runs with
 * console versions of the prompt, the progress display and the result opener. The flags are needed
 * because a default cannot be told from the same value typed by the user. Checks before start-up
 * return directly; after a successful StartApplication each path runs on to ShutdownApplication.
 * The prompt is registered for the whole program, from before the project check until after the
 * shutdown.
 */
#include "program/PublishCommand.h"

#include <cstdio>

#include <QDir>
#include <QFileInfo>

#include "app/AppStartup.h"
#include "app/CKestrineProject.h"
#include "app/IPhotoList.h"
#include "app/base/IUserPrompt.h"
#include "page/CPageCollection.h"
#include "page/IPageOwner.h"
#include "publish/CConsoleTaskRunner.h"
#include "publish/CPublish.h"
#include "publish/CPublishPipeline.h"
#include "publish/CRendererPageExporter.h"
#include "publish/IResultOpener.h"
#include "publish/files/FileHelpers.h"
#include "publish/files/PathHelpers.h"

namespace {

const char kUsage[] =
    "usage: pagora publish PROJECT.kst --type html|exe|plain|pdf [--out FOLDER]\n"
    "                      [--format bmp|gif|jpg|png|tga|tif] [--title T] [--music FILE]\n"
    "                      [--color #RRGGBB] [--right-to-left] [--hidpi | --no-hidpi]\n"
    "                      [--dpi N] [--bleed MM]\n";

// Messages go to stderr on one line each. The pipeline's own "Publish
// failed!" is left out: the command ends with the precise reason instead.
class CCommandLinePrompt final : public IUserPrompt {
public:
    // Construction registers the object and destruction clears the registration, so the pointer
    // does not outlast the object. Only one should exist at a time, because the first to go clears
    // it for both.
    CCommandLinePrompt() { SetUserPrompt(this); }
    ~CCommandLinePrompt() override { SetUserPrompt(nullptr); }
    // A copy's destructor would clear the registration while the registered object is still in
    // use, so copying is ruled out.
    CCommandLinePrompt(const CCommandLinePrompt &) = delete;
    CCommandLinePrompt &operator=(const CCommandLinePrompt &) = delete;

    // Answers at once, without waiting for input: Yes where a yes or no is asked for, Ok
    // otherwise. A question raised during a run is therefore agreed to, and the printed text is
    // the only trace of it.
    PromptAnswer Show(const QString &text, const QString &, PromptButtons buttons,
                      PromptIcon) override
    {
        // The match is on the start of the text, so if that message is reworded where it is
        // raised, it will appear here in addition to the final reason.
        if (!text.startsWith(QLatin1String("Publish failed!"))) {
            QString line = text;
            line.replace(QLatin1Char('\n'), QLatin1String(": "));
            std::fprintf(stderr, "pagora publish: %s\n", qUtf8Printable(line));
        }
        return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel
                   ? PromptAnswer::Yes
                   : PromptAnswer::Ok;
    }
};

// Nothing to open on a terminal: say where the result is.
class CPrintingOpener final : public IResultOpener {
public:
    void OpenResult(const QString &, const QString &product) override
    {
        // Flushed at once, so the line is out before anything later on stderr even when stdout is
        // a pipe and buffered in blocks.
        std::printf("Published: %s\n", qUtf8Printable(product));
        std::fflush(stdout);
    }
};

// The return value serves the checks before start-up. Later callers ignore it, since status
// already holds 1 and the shutdown must follow.
int Fail(const QString &reason)
{
    std::fprintf(stderr, "pagora publish: %s\n", qUtf8Printable(reason));
    return 1;
}

// Seven characters are required, so a short form such as #FFF is refused. #336699 is read as
// 0x336699 and gets FF as its top byte, the opaque alpha, which makes 0xFF336699. On failure argb
// keeps its old value.
bool ParseColour(const QString &text, quint32 &argb)
{
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')))
        return false;
    bool ok = false;
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    if (!ok)
        return false;
    argb = 0xFF000000u | rgb;
    return true;
}

// Case is ignored, so JPG gives 3, but only the listed spellings match. 0 can stand for an unknown
// name because no entry uses it as a code.
int FormatCode(const QString &name)
{
    static const struct {
        const char *name;
        int code;
    } kFormats[] = {{"bmp", 1}, {"gif", 2}, {"jpg", 3}, {"png", 4}, {"tga", 7}, {"tif", 6}};
    for (const auto &format : kFormats) {
        if (name.compare(QLatin1String(format.name), Qt::CaseInsensitive) == 0)
            return format.code;
    }
    return 0;
}

// A folder the run can write into, created when missing.
bool IsWritableFolder(const QString &folder)
{
    // The order matters: write permission is asked about only once the folder is known to exist.
    return EnsureFolder(folder) && QFileInfo(folder).isWritable();
}

} // namespace

// Handles three kinds of argument in turn: the project, switches that stand alone, and options
// that take the next word. The switches must be tested before the check for a following word, or a
// final --hidpi would be refused for lacking a value. A repeated option overrides the earlier one,
// and after a false return options may be partly filled.
bool ParsePublishArguments(const QStringList &args, PublishCommandOptions &options,
                           QString &error)
{
    PublishSettings &settings = options.settings;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            if (!options.project.isEmpty()) {
                error = QStringLiteral("more than one project given: %1").arg(arg);
                return false;
            }
            options.project = arg;
            continue;
        }
        if (arg == QLatin1String("--right-to-left")) {
            // No switch asks for the opposite direction, so without this one the album's own
            // setting decides.
            settings.rightToLeft = true;
            options.rightToLeftGiven = true;
            continue;
        }
        if (arg == QLatin1String("--hidpi") || arg == QLatin1String("--no-hidpi")) {
            // Both spellings count as given, so --no-hidpi can overrule an album that asks for
            // large images. If both appear, the later one wins.
            settings.largeImages = arg == QLatin1String("--hidpi");
            options.largeImagesGiven = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(arg);
            return false;
        }
        // Taken as it is, even when it starts with --, so "--title --draft" sets the title to
        // --draft.
        const QString value = args[++i];
        if (arg == QLatin1String("--type")) {
            // Lower-cased for the comparison only: HTML is accepted, and the error below still
            // shows the text as it was typed.
            const QString type = value.toLower();
            if (type == QLatin1String("html"))
                settings.type = PublishType::Html;
            else if (type == QLatin1String("exe"))
                settings.type = PublishType::Exe;
            else if (type == QLatin1String("plain"))
                settings.type = PublishType::Plain;
            else if (type == QLatin1String("pdf"))
                settings.type = PublishType::Pdf;
            else {
                error = QStringLiteral("unknown output type %1 (html, exe, plain or pdf)").arg(value);
                return false;
            }
            // An enum member holds some value in any case, so only this flag can tell the check
            // after the loop that a type was chosen.
            options.typeGiven = true;
        } else if (arg == QLatin1String("--out")) {
            // Later an empty location means that --out was not given and selects the album's own
            // folder, so an empty value must not pass here.
            if (value.isEmpty()) {
                error = QStringLiteral("--out needs a folder");
                return false;
            }
            settings.location = value;
        } else if (arg == QLatin1String("--format")) {
            settings.plainFormat = FormatCode(value);
            if (settings.plainFormat == 0) {
                error = QStringLiteral("unknown image format %1 (bmp, gif, jpg, png, tga or tif)")
                            .arg(value);
                return false;
            }
        } else if (arg == QLatin1String("--dpi")) {
            bool ok = false;
            settings.pdfDpi = value.toInt(&ok);
            if (!ok || settings.pdfDpi < kMinPdfDpi || settings.pdfDpi > kMaxPdfDpi) {
                error = QStringLiteral("--dpi %1 is not a whole number from %2 to %3")
                            .arg(value)
                            .arg(kMinPdfDpi)
                            .arg(kMaxPdfDpi);
                return false;
            }
            options.dpiGiven = true;
        } else if (arg == QLatin1String("--bleed")) {
            bool ok = false;
            settings.pdfBleedMm = value.toDouble(&ok);
            if (!ok || !(settings.pdfBleedMm >= 0 && settings.pdfBleedMm <= kMaxPdfBleedMm)) {
                error = QStringLiteral("--bleed %1 is not a number of millimetres from 0 to %2")
                            .arg(value)
                            .arg(kMaxPdfBleedMm);
                return false;
            }
            options.bleedGiven = true;
        } else if (arg == QLatin1String("--title")) {
            // An empty title counts as given too, so it keeps the album's own title from being
            // used.
            settings.title = value;
            options.titleGiven = true;
        } else if (arg == QLatin1String("--music")) {
            // Only stored here. The run function makes the path absolute and checks that the file
            // exists, so the parser itself touches no files.
            settings.backgroundSound = value;
        } else if (arg == QLatin1String("--color")) {
            if (!ParseColour(value, settings.backColour)) {
                error = QStringLiteral("colour %1 is not of the form #RRGGBB").arg(value);
                return false;
            }
        } else {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
    }
    // Checked after the loop, because the project and --type may stand anywhere among the
    // arguments.
    if (options.project.isEmpty()) {
        error = QStringLiteral("no project given");
        return false;
    }
    if (!options.typeGiven) {
        error = QStringLiteral("no output type given (--type html, exe, plain or pdf)");
        return false;
    }
    return true;
}

int RunPublishCommand(const QStringList &args)
{
    PublishCommandOptions options;
    QString error;
    if (!ParsePublishArguments(args, options, error)) {
        std::fprintf(stderr, "pagora publish: %s\n%s", qUtf8Printable(error), kUsage);
        return 2;
    }
    PublishSettings &settings = options.settings;
    // The viewer library runs in the output folder: every path handed on
    // must stand on its own.
    const QString projectFile = QFileInfo(options.project).absoluteFilePath();
    // An empty location has to stay empty, since that is what later selects the album's folder;
    // the added slash would make it look given.
    if (!settings.location.isEmpty())
        settings.location = QFileInfo(settings.location).absoluteFilePath() + QLatin1Char('/');
    // An empty path means no music and skips the check for the file.
    if (!settings.backgroundSound.isEmpty()) {
        settings.backgroundSound = QFileInfo(settings.backgroundSound).absoluteFilePath();
        if (!IsExistingFile(settings.backgroundSound))
            return Fail(QStringLiteral("no such music file: %1").arg(settings.backgroundSound));
    }

    // Created before the project is looked at, so that whatever is sent to the user prompt from
    // here on reaches stderr.
    CCommandLinePrompt prompt;
    if (!CKestrineProject::IsProjectFile(projectFile))
        return Fail(QStringLiteral("not a Pagora project: %1").arg(projectFile));
    // Only these two types are held to the library check, so a missing library does not stop a
    // plain or pdf run.
    const bool viewer = settings.type == PublishType::Html || settings.type == PublishType::Exe;
    if (viewer && !IsExistingFile(CPublish::DefaultLibraryPath()))
        return Fail(QStringLiteral("missing library: %1").arg(CPublish::DefaultLibraryPath()));

    StartupOptions startup;
    startup.registerFileAssociation = false;
    if (!StartApplication(startup))
        return 1;

    // Stays 1 until the pipeline reports a complete result. The inner block destroys the pipeline,
    // the pages and the photo list before the application is shut down.
    int status = 1;
    {
        CKestrineProject &project = CKestrineProject::Instance();
        CPlainPageOwner pageList;
        CPageCollection pages(&pageList);
        CPlainPhotoList photos;
        if (!project.Open(&pages, projectFile, &photos)) {
            Fail(QStringLiteral("cannot read the project %1: %2")
                     .arg(projectFile, project.ErrorString()));
        } else {
            for (const QString &note : project.OpenNotes())
                std::fprintf(stderr, "pagora publish: %s\n", qUtf8Printable(note));
            // The title comes from --title, else from the album, else from the default in the
            // settings; an album without a title does not blank that default.
            if (!options.titleGiven && !project.PublishTitle().isEmpty())
                settings.title = project.PublishTitle();
            if (!options.rightToLeftGiven)
                settings.rightToLeft = project.PublishRightToLeft();
            if (!options.largeImagesGiven)
                settings.largeImages = project.PublishLargeImages();
            // Unlike the title, these album values are copied whatever they are. For an album set
            // to 300 dpi, --dpi 150 publishes at 150 and no --dpi at 300.
            if (!options.dpiGiven)
                settings.pdfDpi = project.PublishDpi();
            if (!options.bleedGiven)
                settings.pdfBleedMm = project.PublishBleedMm();
            // This local path is used for the folder check and its message only. settings.location
            // goes to the pipeline as it stands, empty when --out was not given.
            QString location = settings.location.isEmpty() ? project.PublishLocation()
                                                           : settings.location;
            EnsureTrailingSeparator(location);
            if (location.isEmpty() || !IsWritableFolder(location)) {
                Fail(QStringLiteral("cannot write to the folder %1").arg(location));
            } else {
                // The exporter, the runner and the opener are declared before the pipeline that is
                // built on them, so they outlive it.
                CRendererPageExporter exporter(pages);
                CConsoleTaskRunner runner(QStringLiteral("Publishing %1 pages")
                                              .arg(exporter.PageCount()));
                CPrintingOpener opener;
                CPublishPipeline pipeline(project, exporter, runner, opener);
                // The opener prints the path instead of opening anything, so switching this on has
                // the result announced without a window.
                settings.autoOpen = true;
                const PublishOutcome outcome = pipeline.Publish(settings);
                // Only the complete flag decides the exit status. The error text can be empty
                // after a failure, and a general reason then takes its place.
                if (outcome.complete)
                    status = 0;
                else
                    Fail(outcome.error.isEmpty() ? QStringLiteral("publishing failed")
                                                 : outcome.error);
            }
        }
    }
    ShutdownApplication();
    return status;
}
