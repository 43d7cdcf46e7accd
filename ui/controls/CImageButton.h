#pragma once

// The skinned push button of the main window and the dialogs: a background
// image plus hover, pushed and disabled images from the skin, a focus
// rectangle while focused, and the space bar as a keyboard press.

#include "ui/controls/CButtonBase.h"

class CImageButton : public CButtonBase {
    Q_OBJECT
public:
    explicit CImageButton(QWidget *parent = nullptr);

    QString GetHoverImage() const { return m_hoverImage; }
    void SetHoverImage(const QString &name);
    QString GetPushedImage() const { return m_pushedImage; }
    void SetPushedImage(const QString &name);
    QString GetDisabledImage() const { return m_disabledImage; }
    void SetDisabledImage(const QString &name);
    // Normal (background), hover, pushed and disabled images at once.
    void SetImages(const QString &normal, const QString &hover, const QString &pushed,
                   const QString &disabled);

    // The image PaintStateImage draws now (after failed names were cleared).
    QString CurrentStateImage() const;

protected:
    void PaintStateImage(QPainter *dc) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QString m_hoverImage = QStringLiteral("button_hover.png");
    QString m_pushedImage = QStringLiteral("button_pushed.png");
    QString m_disabledImage;
    bool m_spaceDown = false;
};
