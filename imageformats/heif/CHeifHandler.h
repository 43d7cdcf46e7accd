#pragma once

// Reads HEIC/HEIF photos, as phones write them, and AVIF images through
// libheif: the primary image, turned and mirrored as its file says (HEIF
// keeps a photo's orientation in irot/imir boxes that every viewer applies,
// so the pixels come out upright whatever QImageReader's auto-transform
// says), decoded to 8-bit RGB or RGBA. Reading only.
//
// The file is outside data: it is read whole into memory, refused above
// kMaxFileBytes, and a truncated or corrupt file makes read() return false.
// One handler serves one QImageReader, on whatever thread that reader runs.

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

struct heif_context;
struct heif_image_handle;

class CHeifHandler : public QImageIOHandler {
public:
    // The largest file read. A photo of a 200-megapixel phone is some tens
    // of megabytes; anything near this is not a photo.
    static constexpr qint64 kMaxFileBytes = qint64(512) * 1024 * 1024;

    CHeifHandler();
    ~CHeifHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;

    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;

    // The format name of the file whose first bytes device holds, read
    // without consuming them: "avif" for an AV1 image, "heic" for the other
    // HEIF brands, empty when the file is none of ours.
    static QByteArray FormatOf(QIODevice *device);

private:
    // Reads the file and finds its primary image once; false when the file
    // cannot be read or parsed. No pixel is decoded here.
    bool Load() const;
    // The format of the decoded pixels of the loaded primary image.
    QImage::Format PixelFormat() const;

    struct ContextDeleter {
        void operator()(heif_context *context) const;
    };
    struct HandleDeleter {
        void operator()(heif_image_handle *handle) const;
    };

    enum class State { NotLoaded, Loaded, Failed };
    // The file's bytes outlive the context that reads them in place.
    mutable QByteArray m_data;
    mutable std::unique_ptr<heif_context, ContextDeleter> m_context;
    mutable std::unique_ptr<heif_image_handle, HandleDeleter> m_primary;
    mutable State m_state = State::NotLoaded;
    QSize m_scaledSize;
};
