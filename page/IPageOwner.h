#pragma once

// What a page needs from the page list that owns it: the list's items (their
// texts are the pages' keys, in page order), the thumbnail box, redrawing and
// selecting its item, the page canvas window it shows on, and the
// page-changed notification to the main window. The page list implements it
// in the window; CPlainPageOwner serves the command line and tests.

#include <QSize>
#include <QString>
#include <QStringList>

class IWidgetCanvas;

// The private message number of the page-changed notification, for windows
// that post it as an event.
inline constexpr int kPageChangedMessage = 0x8067;

class IPageOwner {
public:
    virtual ~IPageOwner() = default;

    // The canvas window the pages are shown on; none without a window.
    virtual IWidgetCanvas *Canvas() const = 0;
    // The box each thumbnail is fitted into.
    virtual QSize ThumbnailSize() const = 0;

    // The item texts in list order.
    virtual QStringList Keys() const = 0;
    // The position of key among the items, or -1.
    virtual int IndexOfKey(const QString &key) const = 0;
    // Appends key as the last item.
    virtual void AppendKey(const QString &key) = 0;
    // Makes the items exactly keys, in that order (undo and redo); every key
    // has its page in the collection by then.
    virtual void SetKeys(const QStringList &keys) = 0;

    // Draws the item of key again (its thumbnail changed).
    virtual void RefreshPage(const QString &key) = 0;
    // Selects the item of key, which makes its page the active page.
    virtual void SelectPage(const QString &key) = 0;

    // Tells the main window that a page changed, so it re-evaluates which
    // commands are enabled. Pages call it on the user-interface thread only.
    virtual void PostPageChanged() = 0;
};

// A list of keys without a window (the command line): no canvas, no
// thumbnail box (so pages make no thumbnails), selection only remembered.
class CPlainPageOwner : public IPageOwner {
public:
    IWidgetCanvas *Canvas() const override { return nullptr; }
    QSize ThumbnailSize() const override { return QSize(); }
    QStringList Keys() const override { return keys; }
    int IndexOfKey(const QString &key) const override { return int(keys.indexOf(key)); }
    void AppendKey(const QString &key) override { keys.append(key); }
    void SetKeys(const QStringList &list) override { keys = list; }
    void RefreshPage(const QString &) override {}
    void SelectPage(const QString &key) override { selected = key; }
    void PostPageChanged() override {}

    QStringList keys;
    QString selected;
};
