#pragma once

// The EXE output: the staging folder of a book zipped and appended to a copy
// of the standalone viewer Orvane.exe as the section ".Zintu", whose raw data
// holds the payload of viewer/orvane/OrvanePayload.h (tag, length, zip
// archive, zeros up to the section's end). The viewer reads it with the same
// definition.
//
// Reports by result only; the archive functions show their own messages.

#include <QByteArrayView>
#include <QString>

#include "viewer/orvane/OrvanePayload.h"

// Zips staging into the file archivePath, writes location + "Orvane.exe" from
// the viewer the program carries and appends the archive to it. A viewer
// written before a later step failed stays (without payload).
bool PackExe(const QString &staging, const QString &archivePath, const QString &location);

// The same with the viewer's bytes given.
bool PackExe(const QString &staging, const QString &archivePath, const QString &location,
             QByteArrayView viewer);
