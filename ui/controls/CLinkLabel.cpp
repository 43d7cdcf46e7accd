/*
 * A click reaches OpenLink, which takes the address from LinkToOpen and hands it to OpenUrl; that
 * calls the installed opener, or the desktop's when none is set. The opener is one static object
 * shared by the labels. Painting takes its colour from the hover and disabled state, so the mouse
 * handlers ask for a redraw after the base class has seen the event.
 */
#include "ui/controls/CLinkLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>

#include "ui/lumbric/CPaintManager.h"
#include "ui/lumbric/CRenderEngine.h"

namespace {

CLinkLabel::Opener &CurrentOpener()
{
    static CLinkLabel::Opener opener;
    return opener;
}

} // namespace

void CLinkLabel::SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

bool CLinkLabel::OpenUrl(const QUrl &url)
{
    // An empty std::function tests false, so passing one to SetOpener brings the desktop handler
    // back.
    if (const Opener &opener = CurrentOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

CLinkLabel::CLinkLabel(QWidget *parent) : CLabelPanel(parent)
{
    setCursor(Qt::PointingHandCursor);
    connect(this, &CControl::clicked, this, [this] { OpenLink(); });
}

QString CLinkLabel::LinkToOpen() const
{
    if (m_caption.contains(QLatin1Char('@')))
        return QStringLiteral("mailto:%1?subject=feedback&Body=content").arg(m_caption);
    return m_linkTarget;
}

bool CLinkLabel::OpenLink()
{
    const QString link = LinkToOpen();
    // With no link nothing is opened, and the opener is not called at all.
    if (link.isEmpty())
        return false;
    return OpenUrl(QUrl(link));
}

void CLinkLabel::PaintText(QPainter *dc)
{
    if (m_caption.isEmpty())
        return;
    const quint32 colour = !m_hot ? kLinkColor : m_disabled ? kHotDisabledLinkColor : kHotLinkColor;
    CRenderEngine::DrawTextW(dc, &thePaintManager, rect().marginsRemoved(m_textInset), m_caption,
                             colour, m_fontIndex, TextStyleToDrawTextFlags(m_textStyle));
}

void CLinkLabel::mouseMoveEvent(QMouseEvent *event)
{
    // Read before the base class runs, because its handler may change m_hot.
    const bool wasHot = m_hot;
    CLabelPanel::mouseMoveEvent(event);
    if (m_hot != wasHot)
        repaint();
}

void CLinkLabel::enterEvent(QEnterEvent *event)
{
    CLabelPanel::enterEvent(event);
    update();
}

void CLinkLabel::leaveEvent(QEvent *event)
{
    CLabelPanel::leaveEvent(event);
    update();
}
