#pragma once

// How many photo panels show each photo file, process-wide. Panels count
// themselves in when they take a photo and out when they drop it; a file
// whose count is 0 is used by no page and may be deleted
// (CKestrineProject::PurgeUnusedPhotos). Paths are compared exactly.
//
// Safe to call from any thread: pages are loaded on a worker thread while
// the window waits.

#include <QString>

class CPhotoReferenceCount {
public:
    CPhotoReferenceCount() = delete;

    // One more use of path; returns the new count (1 for a new path).
    static int AddRef(const QString &path);
    // One use less; returns the new count. An absent path stays absent and
    // gives 0; the last use removes the path.
    static int Release(const QString &path);
    // The current count, 0 when absent.
    static int UseCount(const QString &path);
    // Forgets every count (tests start from a clean slate with it).
    static void Clear();
};
