/*
 * Sets up and tears down what the program needs without a window: the application name, the
 * optional file type registration and the process-wide configuration. A failed registration only
 * shows a message, while a failed load or a configuration without layouts makes start-up return
 * false. The starting layout belongs to the configuration, so it is valid only until
 * ShutdownApplication.
 */
#include "app/AppStartup.h"

#include <QCoreApplication>

#include "app/CApplicationConfig.h"
#include "app/CFileAssociation.h"
#include "app/CLayout.h"
#include "app/CLayoutTemplates.h"
#include "app/base/IUserPrompt.h"
#include "app/base/ProgramFolder.h"

CLayout *InitialLayout(const CLayoutTemplates *templates)
{
    if (!templates)
        return nullptr;
    // Index 3 is the fourth template. With layout counts 0, 2, 5, 0 the fourth is empty, so the
    // loop below returns the second template's first layout.
    if (const CLayoutTemplate *fourth = templates->TemplateAt(3); fourth && fourth->LayoutCount() > 0)
        return fourth->LayoutAt(0);
    for (const auto &layoutTemplate : templates->Templates()) {
        if (layoutTemplate->LayoutCount() > 0)
            return layoutTemplate->LayoutAt(0);
    }
    return nullptr;
}

bool StartApplication(const StartupOptions &options)
{
    // Message boxes carry the program's name; so does everything Qt names
    // after the application.
    QCoreApplication::setApplicationName(QStringLiteral("Pagora"));
    const QString programPath = ProgramFilePath();

    if (options.registerFileAssociation) {
        CFileAssociation association(programPath, options.dataHome);
        if (options.notifier)
            association.SetNotifier(options.notifier);
        if (!association.Register())
            ShowMessage(QStringLiteral("Failed to associated with extension"));
    }

    if (!LoadApplicationConfig(options.configPath)) {
        ShowMessage(QStringLiteral("Failed to load application config"));
        return false;
    }

    // New pages need a layout; a configuration without any cannot be used.
    CLayout *initial = InitialLayout(ApplicationConfig().LayoutTemplates());
    if (!initial) {
        // The load itself succeeded, so without this a later LoadApplicationConfig would refuse to
        // run.
        FreeApplicationConfig();
        ShowMessage(QStringLiteral("Failed to load application config"));
        return false;
    }
    SetLastSpecifiedLayout(initial);
    return true;
}

void ShutdownApplication()
{
    FreeApplicationConfig();
}
