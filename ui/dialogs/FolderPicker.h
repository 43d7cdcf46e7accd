#pragma once

// The folder picker of the new project and publish dialogs: a folder
// chooser titled "Pick a location" that shows folders only, opening at the
// initial folder when one is given. Returns the chosen folder ending with
// '/', or an empty text when cancelled.
//
// Tests replace the chooser with SetFolderChooser.

#include <functional>

#include <QString>

class QWidget;

inline const QString kPickLocationTitle = QStringLiteral("Pick a location");

QString PickFolder(QWidget *owner, const QString &initialFolder = QString());

// Replaces the file dialog (nullptr restores it). The chooser returns the
// folder as the user picked it, or empty.
using FolderChooser = std::function<QString(QWidget *owner, const QString &initialFolder)>;
void SetFolderChooser(FolderChooser chooser);
