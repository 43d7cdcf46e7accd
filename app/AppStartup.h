#pragma once

// The start-up and shut-down steps of Pagora that need no window, shared by
// the window program and the command line. In order, StartApplication:
//   1. finds the program file's full path;
//   2. registers the project file type on the desktop ("Failed to associated
//      with extension" on failure; start-up goes on);
//   3. reads Config/App.config from the program's folder ("Failed to load
//      application config" on failure; start-up fails);
//   4. makes the first layout of the fourth layout template the last
//      specified layout that new pages are made from.
// ShutdownApplication frees the configuration again.

#include <QString>

#include "app/CFileAssociation.h"

// The configuration file, relative to the program's folder.
inline const QString kApplicationConfigPath = QStringLiteral("./Config/App.config");

struct StartupOptions {
    // The window program registers the project file type; the command line
    // leaves the user's desktop alone.
    bool registerFileAssociation = true;
    // Where the association goes; empty: the user's data folder.
    QString dataHome;
    // Replaces the refresh of the desktop databases after a change (tests).
    CFileAssociation::Notifier notifier;
    // Relative paths are taken from the program's folder.
    QString configPath = kApplicationConfigPath;
};

// The layout new pages start with: the first layout of the fourth template.
// A configuration with fewer templates, or with an empty fourth one, gives
// the first layout of the configuration instead; none when it has no layout
// at all.
class CLayoutTemplates;
class CLayout;
CLayout *InitialLayout(const CLayoutTemplates *templates);

// Runs the start-up steps above. False (after the message) when the program
// cannot run: the configuration could not be loaded or holds no layout.
bool StartApplication(const StartupOptions &options = {});

// Frees the configuration and forgets the last specified layout.
void ShutdownApplication();
