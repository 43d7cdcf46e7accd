#pragma once

// The project's photos in list order. The photo list box implements it in
// the window; tests and the command line use a plain list. A photo's key is
// its full path, so list order is photo order.

#include <QString>
#include <QStringList>

class IPhotoList {
public:
    virtual ~IPhotoList() = default;
    virtual int PhotoCount() const = 0;
    virtual QString PhotoAt(int index) const = 0;
    virtual void AddPhoto(const QString &path) = 0;
    // Makes the list exactly paths, in that order (undo and redo).
    virtual void SetPhotos(const QStringList &paths) = 0;
    // The photos of a project being opened, in order, in one go: a list
    // that is expensive to change one photo at a time does it at once.
    virtual void AddPhotos(const QStringList &paths)
    {
        for (const QString &path : paths)
            AddPhoto(path);
    }
};

class CPlainPhotoList final : public IPhotoList {
public:
    int PhotoCount() const override { return int(paths.size()); }
    QString PhotoAt(int index) const override { return paths.value(index); }
    void AddPhoto(const QString &path) override { paths.append(path); }
    void SetPhotos(const QStringList &list) override { paths = list; }

    QStringList paths;
};
