#pragma once

// A label that opens a web or mail link when clicked: blue, red while the
// mouse is over it, with the hand cursor. A caption with an at sign opens a
// mail to that address; any other opens the link target.

#include <functional>

#include <QUrl>

#include "ui/controls/CLabelPanel.h"

class CLinkLabel : public CLabelPanel {
    Q_OBJECT
public:
    // Opens a link; the desktop's handler by default. Tests install their own.
    using Opener = std::function<bool(const QUrl &url)>;
    static void SetOpener(Opener opener);
    static bool OpenUrl(const QUrl &url);

    static constexpr quint32 kLinkColor = 0xFF0000FF;
    static constexpr quint32 kHotLinkColor = 0xFFC80000;
    static constexpr quint32 kHotDisabledLinkColor = 0xFFC0C0C0;

    explicit CLinkLabel(QWidget *parent = nullptr);

    QString GetLinkTarget() const { return m_linkTarget; }
    void SetLinkTarget(const QString &target) { m_linkTarget = target; }

    // What a click opens: "mailto:<caption>?subject=feedback&Body=content"
    // when the caption holds an at sign, else the link target.
    QString LinkToOpen() const;
    // Opens LinkToOpen(); false when the opener failed.
    bool OpenLink();

protected:
    void PaintText(QPainter *dc) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_linkTarget;
};
