#pragma once

// `pagora new`: an album from a folder of photos without a window. Every
// photo Pagora reads in the folder and its subfolders is imported (turned
// upright where the camera says so), in the order the photos were taken,
// and laid out on pages as the window's "New album from folder..." does.
//
//   pagora new FOLDER_OF_PHOTOS --out FOLDER [--name NAME] [--size WxH]
//       [--margin N] [--frame N]
//
// The album is FOLDER/NAME/NAME.kst (NAME defaults to the photo folder's
// name); its path is printed on stdout. Exit status 0 when the album is
// written; 1 when it could not be (no photos, an album of that name
// already there, a folder that cannot be written); 2 for a wrong command
// line.

#include <QSize>
#include <QString>
#include <QStringList>

struct NewCommandOptions {
    QString photos;
    QString out;
    QString name;
    QSize size;       // invalid: the configuration's default
    int margin = -1;  // negative: the configuration's default
    int frame = -1;
};

// Reads the arguments after "new". False with a one-line reason in error for
// an unknown option, a missing or bad value, or a missing folder.
bool ParseNewArguments(const QStringList &args, NewCommandOptions &options, QString &error);

int RunNewCommand(const QStringList &args);
