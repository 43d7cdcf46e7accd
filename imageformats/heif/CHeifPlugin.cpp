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
    // libheif counts its users; the plugin is one for as long as it is loaded.
    heif_init(nullptr);
}

CHeifPlugin::~CHeifPlugin()
{
    heif_deinit();
}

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
