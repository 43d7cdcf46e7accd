#pragma once

// Shows the finished output of a publish. The window hands the path to the
// desktop (the book in the browser, a folder in the file manager); the
// command line prints where the result is.

#include <QString>

class IResultOpener {
public:
    virtual ~IResultOpener() = default;
    // open: what the desktop should open; product: the file or folder the
    // publish made (the same as open for HTML and PLAIN, the viewer program
    // inside the opened folder for EXE).
    virtual void OpenResult(const QString &open, const QString &product) = 0;
};
