// Linked into every test program. The program finds the image-format plugins
// it ships (imageformats/ beside it) through its own folder; test programs
// live in another folder and are pointed at the program's when their
// application object is made, so they read photos exactly as it does. No
// environment variable: the programs a test starts find the plugins alone.

#include <QCoreApplication>
#include <QString>

namespace {

void UseTheProgramsPlugins()
{
    QCoreApplication::addLibraryPath(QStringLiteral(PAGORA_BIN_DIR));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(UseTheProgramsPlugins)
