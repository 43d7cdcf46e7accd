/*
 * Keeps one map from path to count behind one mutex, which each method holds for its whole lookup
 * and change. Stored counts are at least 1, as the last release erases the entry.
 */
#include "app/CPhotoReferenceCount.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Counts {
    QMutex mutex;
    QHash<QString, int> uses;
};

Counts &TheCounts()
{
    // Built on first use; the language makes that initialisation safe between threads.
    static Counts counts;
    return counts;
}

} // namespace

int CPhotoReferenceCount::AddRef(const QString &path)
{
    Counts &counts = TheCounts();
    QMutexLocker lock(&counts.mutex);
    // operator[] inserts 0 for a new path, so its first count is 1.
    return ++counts.uses[path];
}

int CPhotoReferenceCount::Release(const QString &path)
{
    Counts &counts = TheCounts();
    QMutexLocker lock(&counts.mutex);
    const auto it = counts.uses.find(path);
    if (it == counts.uses.end())
        return 0;
    if (*it <= 1) {
        counts.uses.erase(it);
        return 0;
    }
    return --*it;
}

int CPhotoReferenceCount::UseCount(const QString &path)
{
    Counts &counts = TheCounts();
    QMutexLocker lock(&counts.mutex);
    return counts.uses.value(path, 0);
}

void CPhotoReferenceCount::Clear()
{
    Counts &counts = TheCounts();
    QMutexLocker lock(&counts.mutex);
    counts.uses.clear();
}
