#pragma once

// The Qt image-format plugin that makes CHeifHandler available to every
// QImageReader of the program under the keys heic, heif and avif (heif.json).
// Qt finds it in the imageformats/ folder beside the program.

#include <QImageIOPlugin>

class CHeifPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "heif.json")

public:
    explicit CHeifPlugin(QObject *parent = nullptr);
    ~CHeifPlugin() override;

    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;
};
