#include "CHeifHandler.h"

#include <cstring>

#include <QIODevice>
#include <QImage>
#include <QVariant>

#include <libheif/heif.h>

namespace {

// The brands of the ISO base media file type box that name a still HEIF or
// AVIF image or an image sequence whose first image is one.
constexpr const char *kHeifBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};
constexpr const char *kAvifBrands[] = {"avif", "avis"};

// How much of the type box is looked at: the size, "ftyp", the major brand,
// the minor version and the compatible brands that fit.
constexpr qint64 kMaxTypeBoxPeek = 256;

template <size_t N>
bool IsOneOf(const QByteArray &brand, const char *const (&brands)[N])
{
    for (const char *known : brands) {
        if (brand == known)
            return true;
    }
    return false;
}

quint32 BigEndian32(const char *bytes)
{
    const auto *u = reinterpret_cast<const unsigned char *>(bytes);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

// Reads the rest of device, at most limit bytes. A device that can tell its
// size is read at once and refused when it holds more; a sequential one is
// read only as far as it has data now, so a pipe never holds the reader.
bool ReadAtMost(QIODevice *device, qint64 limit, QByteArray *data)
{
    if (!device->isSequential()) {
        const qint64 left = device->size() - device->pos();
        if (left <= 0 || left > limit)
            return false;
        *data = device->read(left);
        return data->size() == left;
    }
    data->clear();
    char chunk[65536];
    for (;;) {
        const qint64 n = device->read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (data->size() + n > limit)
            return false;
        data->append(chunk, n);
    }
    return !data->isEmpty();
}

} // namespace

void CHeifHandler::ContextDeleter::operator()(heif_context *context) const
{
    heif_context_free(context);
}

void CHeifHandler::HandleDeleter::operator()(heif_image_handle *handle) const
{
    heif_image_handle_release(handle);
}

CHeifHandler::CHeifHandler() = default;

// The handle and the context are released before the bytes they read.
CHeifHandler::~CHeifHandler()
{
    m_primary.reset();
    m_context.reset();
}

QByteArray CHeifHandler::FormatOf(QIODevice *device)
{
    if (!device)
        return {};
    const QByteArray head = device->peek(kMaxTypeBoxPeek);
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return {};
    // The box's own size bounds its brands; a size too small for the major
    // brand and minor version is no type box.
    const quint32 boxSize = BigEndian32(head.constData());
    if (boxSize < 16)
        return {};
    const qsizetype end = qsizetype(qMin<qint64>(boxSize, head.size()));

    bool heif = false;
    bool avif = false;
    auto look = [&](qsizetype at) {
        const QByteArray brand = head.mid(at, 4);
        heif = heif || IsOneOf(brand, kHeifBrands);
        avif = avif || IsOneOf(brand, kAvifBrands);
    };
    look(8); // the major brand; 12..16 is the minor version
    for (qsizetype at = 16; at + 4 <= end; at += 4)
        look(at);
    if (avif)
        return "avif";
    return heif ? QByteArray("heic") : QByteArray();
}

bool CHeifHandler::canRead() const
{
    if (m_state == State::Loaded)
        return true;
    if (m_state == State::Failed)
        return false;
    const QByteArray format = FormatOf(device());
    if (format.isEmpty())
        return false;
    const_cast<CHeifHandler *>(this)->setFormat(format);
    return true;
}

bool CHeifHandler::Load() const
{
    if (m_state != State::NotLoaded)
        return m_state == State::Loaded;
    m_state = State::Failed;

    QIODevice *file = device();
    if (!file || !file->isReadable() || FormatOf(file).isEmpty())
        return false;
    if (!ReadAtMost(file, kMaxFileBytes, &m_data))
        return false;

    m_context.reset(heif_context_alloc());
    if (!m_context)
        return false;
    heif_error error =
        heif_context_read_from_memory_without_copy(m_context.get(), m_data.constData(), size_t(m_data.size()), nullptr);
    if (error.code != heif_error_Ok)
        return false;
    heif_image_handle *primary = nullptr;
    error = heif_context_get_primary_image_handle(m_context.get(), &primary);
    if (error.code != heif_error_Ok || !primary)
        return false;
    m_primary.reset(primary);
    // The size after the file's own turns and mirrors, as the image decodes.
    if (heif_image_handle_get_width(primary) <= 0 || heif_image_handle_get_height(primary) <= 0)
        return false;
    m_state = State::Loaded;
    return true;
}

QImage::Format CHeifHandler::PixelFormat() const
{
    if (!heif_image_handle_has_alpha_channel(m_primary.get()))
        return QImage::Format_RGB888;
    return heif_image_handle_is_premultiplied_alpha(m_primary.get()) ? QImage::Format_RGBA8888_Premultiplied
                                                                      : QImage::Format_RGBA8888;
}

bool CHeifHandler::read(QImage *image)
{
    if (!image || !Load())
        return false;

    const QSize size(heif_image_handle_get_width(m_primary.get()), heif_image_handle_get_height(m_primary.get()));
    const bool alpha = heif_image_handle_has_alpha_channel(m_primary.get()) != 0;
    const QImage::Format format = PixelFormat();
    // Refused before decoding when the reader's allocation limit says so.
    QImage result;
    if (!allocateImage(size, format, &result))
        return false;

    std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif_decoding_options_alloc(), &heif_decoding_options_free);
    if (!options)
        return false;
    options->convert_hdr_to_8bit = 1; // 10- and 12-bit photos come out as 8-bit
    heif_image *decoded = nullptr;
    const heif_error error =
        heif_decode_image(m_primary.get(), &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    std::unique_ptr<heif_image, decltype(&heif_image_release)> pixels(decoded, &heif_image_release);
    if (error.code != heif_error_Ok || !pixels)
        return false;

    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(pixels.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(pixels.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(pixels.get(), heif_channel_interleaved);
    const int bytesPerPixel = alpha ? 4 : 3;
    if (!plane || width != size.width() || height != size.height()
        || heif_image_get_bits_per_pixel_range(pixels.get(), heif_channel_interleaved) != 8
        || stride < width * bytesPerPixel)
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(result.scanLine(y), plane + qsizetype(y) * stride, size_t(width) * bytesPerPixel);

    if (m_scaledSize.isValid() && !m_scaledSize.isEmpty() && m_scaledSize != size)
        result = result.scaled(m_scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (result.isNull())
        return false;
    *image = result;
    return true;
}

bool CHeifHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ScaledSize || option == ImageFormat;
}

QVariant CHeifHandler::option(ImageOption option) const
{
    switch (option) {
    case Size:
        if (!Load())
            return {};
        return QSize(heif_image_handle_get_width(m_primary.get()), heif_image_handle_get_height(m_primary.get()));
    case ScaledSize:
        return m_scaledSize;
    case ImageFormat:
        if (!Load())
            return {};
        return PixelFormat();
    default:
        return {};
    }
}

void CHeifHandler::setOption(ImageOption option, const QVariant &value)
{
    if (option == ScaledSize)
        m_scaledSize = value.toSize();
}
