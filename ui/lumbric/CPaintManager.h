#pragma once

// The image store of the rendering library: named images decoded once and
// owned by the store until they are removed by name, plus a small table of
// fonts for the controls. One process-wide object, thePaintManager, serves
// the program and the skin module (which fills it from its ZIP of PNGs when
// it is loaded). All operations may be called from any thread; a record
// returned by GetImage stays valid until its name is removed.

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

#include "ui/lumbric/LumbricExport.h"

// One stored image. The QImage is implicitly shared: a holder that copies it
// keeps its pixels even after the store removes the entry.
struct tagTImageInfo {
    QImage bitmap;          // Format_ARGB32_Premultiplied
    int width = 0;
    int height = 0;
    bool hasAlpha = false;  // some pixel is not fully opaque
};
using TImageInfo = tagTImageInfo;

// Where AddImageFromZIP finds the archive.
enum LumbricZipKind {
    kZipFromFile = 1,    // data is a UTF-8 path of a ZIP file, size ignored
    kZipFromMemory = 3,  // data points to size bytes of ZIP archive
};

class LUMBRIC_API CPaintManager {
public:
    CPaintManager();
    ~CPaintManager();
    CPaintManager(const CPaintManager &) = delete;
    CPaintManager &operator=(const CPaintManager &) = delete;

    // The loaded skin module's handle (a dlopen handle, or null when the
    // module is missing). Kept for the controls; the store never uses it to
    // find files.
    static void SetResourceInstance(void *module);
    static void *GetResourceInstance();

    // Decodes the image file at path and stores it under that path,
    // replacing an older entry of the same name (the file may have been
    // rewritten since). type and mask are accepted for the callers' form and
    // ignored. Returns the record, or null when the file cannot be decoded.
    const TImageInfo *AddImage(const QString &path, const char *type = nullptr, quint32 mask = 0);
    // Stores an already decoded image under name (replacing an older one).
    const TImageInfo *AddImage(const QString &name, const QImage &image);
    // Adds every PNG of a ZIP archive under its file name inside the
    // archive. Returns the number of images added (0 for an unreadable or
    // empty archive). Entries that are not PNG or fail to decode are skipped.
    int AddImageFromZIP(const void *data, int kind, qint64 size);
    const TImageInfo *GetImage(const QString &name) const;
    bool RemoveImage(const QString &name);
    void RemoveAllImages();
    int ImageCount() const;

    // Fonts by index; size in pixels. Index -1 (or any unknown index) is the
    // default font.
    int AddFont(const QString &family, int pixelSize, bool bold = false, bool underline = false,
                bool italic = false);
    QFont GetFont(int index) const;
    QFont GetDefaultFont() const;
    void SetDefaultFont(const QString &family, int pixelSize, bool bold = false,
                        bool underline = false, bool italic = false);
    int FontCount() const;
    // Forgets the added fonts; the default font stays.
    void RemoveAllFonts();

private:
    mutable std::mutex m_mutex;
    std::map<QString, std::unique_ptr<TImageInfo>> m_images;
    // Fonts are kept as descriptions and made on request: the store is a
    // global object, built before any QGuiApplication exists.
    struct FontDescription {
        QString family;
        int pixelSize = 12;
        bool bold = false;
        bool underline = false;
        bool italic = false;
    };
    std::vector<FontDescription> m_fonts;
    FontDescription m_defaultFont{QStringLiteral("Arial"), 12};
};

LUMBRIC_API extern CPaintManager thePaintManager;

// Makes a store record from a decoded image: converts to premultiplied ARGB
// and sets the alpha flag from the pixels. Null image gives an empty record.
LUMBRIC_API TImageInfo MakeImageInfo(const QImage &image);
