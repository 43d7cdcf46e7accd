#pragma once

// A push button showing a colour swatch and a drop-down arrow. A click
// opens CColourPopup below it; the colour accepted there is stored in the
// button. The button tells its parent through colourMessage with the
// message numbers of ColourTable.h (2025 selection changed, 2026 popup
// opened, 2027 popup closed, 2028 accepted, 2029 cancelled), the colour and
// its control id.
//
// Colours are 0xAARRGGBB; 0x00FFFFFF shows as a checkerboard.
//
//   picker->SetColour(project.FrameColor());
//   ... after the dialog: project.SetFrameColor(picker->Colour());

#include <QPointer>
#include <QPushButton>

#include "ui/dialogs/CColourPopup.h"

class CColourPicker : public QPushButton {
    Q_OBJECT
public:
    explicit CColourPicker(QWidget *parent = nullptr);

    quint32 Colour() const { return m_colour; }
    // Stores the colour and repaints.
    void SetColour(quint32 colour);
    quint32 CaptionColour() const { return m_captionColour; }
    void SetCaptionColour(quint32 colour);
    // The colour of the "Automatic" button (0xFFFFFFFF unless set).
    quint32 DefaultColour() const { return m_defaultColour; }
    void SetDefaultColour(quint32 colour) { m_defaultColour = colour; }
    const QString &DefaultText() const { return m_defaultText; }
    void SetDefaultText(const QString &text) { m_defaultText = text; }
    const QString &CustomText() const { return m_customText; }
    void SetCustomText(const QString &text) { m_customText = text; }
    // Hovering in the popup changes the button too (off unless set).
    void SetTrackSelection(bool track) { m_trackSelection = track; }

    int ControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }

    bool IsPopupOpen() const { return m_popupOpen; }
    // The open popup, or none.
    CColourPopup *Popup() const { return m_popup; }
    // Where the arrow is drawn (client coordinates).
    QRect ArrowRect() const;

    // The arrow size and the height of the fitted button for a style's
    // edge width and scroll-bar extent.
    static int ArrowSize(int edge, int scrollExtent);

    // Opens the popup (what a click does).
    void OpenPopup();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void colourMessage(int message, quint32 colour, int controlId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void OnSelChange(quint32 colour);
    void OnSelEndOk(quint32 colour);
    void OnSelEndCancel(quint32 colour);
    int Edge() const;
    int Arrow() const;

    bool m_popupOpen = false;
    bool m_trackSelection = false;
    quint32 m_colour = 0;
    quint32 m_captionColour = 0;
    quint32 m_defaultColour = 0xFFFFFFFF;
    QString m_defaultText = QStringLiteral("Automatic");
    QString m_customText = QStringLiteral("More...");
    int m_controlId = 0;
    QPointer<CColourPopup> m_popup;
};
