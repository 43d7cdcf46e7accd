#pragma once

// Window controls: custom-drawn child widgets that paint themselves from
// properties (background colours or gradient, background image, state
// image, border, caption) through one off-screen buffer per paint, track
// hover, press and focus, and report a click as clicked(control id).
//
//   CControl
//     CButtonBase -> CImageButton         skinned push buttons
//     CPanel -> CContainerPanel           frame around the page canvas
//            -> CImagePanel -> CLabelPanel -> CLinkLabel
//     CDUIHost -> CDUIToolbar             windows that host windowless controls
//
// Colours are 0xAARRGGBB; image names are names in thePaintManager.

#include <QMargins>
#include <QPainter>
#include <QString>
#include <QWidget>

class CControl : public QWidget {
    Q_OBJECT
public:
    // Text style bits and the DrawText flags they give.
    enum : unsigned {
        TS_WORDBREAK = 0x01, TS_RIGHT = 0x02, TS_CENTER = 0x04, TS_VCENTER = 0x08,
        TS_BOTTOM = 0x10, TS_LEFT = 0x20,
    };
    static quint32 TextStyleToDrawTextFlags(unsigned style);

    // The colour of a disabled caption.
    static constexpr quint32 kDisabledTextColor = 0xFFA7A6AA;

    explicit CControl(QWidget *parent = nullptr);
    ~CControl() override;

    // The id a click reports (the dialog control id).
    int GetControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }

    QString GetBkImage() const { return m_bkImage; }
    void SetBkImage(const QString &name);
    QString GetCaption() const { return m_caption; }
    void SetCaption(const QString &caption);
    quint32 GetBkColor() const { return m_bkColor; }
    void SetBkColor(quint32 colour);
    quint32 GetBkColor2() const { return m_bkColor2; }
    void SetBkColor2(quint32 colour);
    bool IsVerticalGradient() const { return m_verticalGradient; }
    void SetVerticalGradient(bool vertical);
    quint32 GetBorderColor() const { return m_borderColor; }
    void SetBorderColor(quint32 colour);
    unsigned GetBorderSides() const { return m_borderSides; }
    void SetBorderSides(unsigned sides);
    int GetBorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    unsigned GetTextStyle() const { return m_textStyle; }
    void SetTextStyle(unsigned style);
    QMargins GetTextInset() const { return m_textInset; }
    void SetTextInset(const QMargins &inset);
    quint32 GetTextColor() const { return m_textColor; }
    void SetTextColor(quint32 colour);
    int GetFontIndex() const { return m_fontIndex; }
    void SetFontIndex(int index);
    // False: the control paints an opaque background of its own instead of
    // showing its parent through the parts it leaves unpainted.
    bool IsDrawParentBackground() const { return m_drawParentBackground; }
    void SetDrawParentBackground(bool draw);
    // True: the mouse handlers also run QWidget's own handling, which leaves
    // the event to the parent too (the page canvas uses it).
    bool IsPassMessagesOn() const { return m_passMessagesOn; }
    void SetPassMessagesOn(bool pass) { m_passMessagesOn = pass; }

    bool IsFocused() const { return m_focused; }
    bool IsHot() const { return m_hot; }
    bool IsPushed() const { return m_pushed; }
    bool IsDisabled() const { return m_disabled; }

    // The tooltip shown over the whole control (Qt's process-wide tooltip),
    // also its accessible name unless it has a name of its own.
    void SetToolTip(const QString &text);

    // Draws the control as it would appear now into dc (origin at the
    // control's top-left); what paintEvent puts on the screen.
    virtual void DoPaint(QPainter *dc);

signals:
    // A left-button release inside the control after a press on it.
    void clicked(int id);

protected:
    virtual void PaintBackColor(QPainter *dc);
    virtual void PaintBackImage(QPainter *dc);
    virtual void PaintStateImage(QPainter *dc);
    virtual void PaintBorder(QPainter *dc);
    virtual void PaintText(QPainter *dc);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // The state changes themselves, for subclasses that repaint after them.
    void PressAt(const QPoint &point);
    void ReleaseAt(const QPoint &point);

    QString m_bkImage;
    QString m_caption;
    bool m_focused = false;
    bool m_hot = false;
    bool m_pushed = false;
    bool m_disabled = false;
    bool m_verticalGradient = true;
    quint32 m_bkColor = 0;
    quint32 m_bkColor2 = 0;
    quint32 m_borderColor = 0;
    unsigned m_borderSides = 15;
    int m_borderWidth = 1;
    unsigned m_textStyle = TS_CENTER | TS_VCENTER;
    QMargins m_textInset;
    quint32 m_textColor = 0xFF000000;
    int m_fontIndex = -1;
    bool m_drawParentBackground = true;
    bool m_passMessagesOn = false;
    int m_controlId = 0;
};
