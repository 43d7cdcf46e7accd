#include "CHeifPlugin.h"

#include <libheif/heif.h>

#include "CHeifHandler.h"

namespace {

bool IsOurFormat(const QByteArray &format)
{
    const QByteArray lower = format.toLower();
    return lower == "heic" || lower == "heif" || lower == "avif";
}

} // namespace

CHeifPlugin::CHeifPlugin(QObject *parent) : QImageIOPlugin(parent)
{
    // libheif is set up once and never taken down: Qt destroys its plugins
    // while the process exits, after libheif's own globals are gone, where
    // heif_deinit() would crash.
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    Q_UNUSED(initialised);
}

CHeifPlugin::~CHeifPlugin() = default;

QImageIOPlugin::Capabilities CHeifPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    if (IsOurFormat(format))
        return CanRead;
    // Any other name is another plugin's; without one, the content decides.
    if (!format.isEmpty() || !device || !device->isOpen() || !device->isReadable())
        return {};
    return CHeifHandler::FormatOf(device).isEmpty() ? Capabilities() : Capabilities(CanRead);
}

QImageIOHandler *CHeifPlugin::create(QIODevice *device, const QByteArray &format) const
{
    auto *handler = new CHeifHandler;
    handler->setDevice(device);
    QByteArray name = format.toLower();
    if (name.isEmpty() && device)
        name = CHeifHandler::FormatOf(device);
    handler->setFormat(name.isEmpty() ? QByteArray("heic") : name);
    return handler;
}
