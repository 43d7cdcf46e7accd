#pragma once

// `pagora publish`: publishes a project without a window, through the same
// pipeline as the Publish command.
//
//   pagora publish PROJECT.kst --type html|exe|plain|pdf [--out FOLDER]
//       [--format bmp|gif|jpg|png|tga|tif] [--title T] [--music FILE]
//       [--color #RRGGBB] [--right-to-left] [--hidpi | --no-hidpi]
//       [--dpi N] [--bleed MM]
//
// Exit status 0 only when the whole output is on disk; 1 when publishing
// failed, 2 for a wrong command line.

#include <QString>
#include <QStringList>

#include "publish/PublishSettings.h"

struct PublishCommandOptions {
    QString project;
    PublishSettings settings;
    bool typeGiven = false;
    // Without --title the album's own title (the publish dialog's) is used.
    bool titleGiven = false;
    // Without them the album's choices (the publish dialog's) are used.
    bool rightToLeftGiven = false;
    bool largeImagesGiven = false;
    bool dpiGiven = false;
    bool bleedGiven = false;
};

// Reads the arguments after "publish". False with a one-line reason in error
// for an unknown option, a missing or bad value or a missing project or type.
bool ParsePublishArguments(const QStringList &args, PublishCommandOptions &options,
                           QString &error);

int RunPublishCommand(const QStringList &args);
