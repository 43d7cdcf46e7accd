#pragma once

// The drop-down of the colour picker: a borderless popup with the 41 named
// colours (ColourTable.h) in a grid, an "Automatic" button above it and a
// "More..." button below it that opens the colour dialog. The mouse or the
// arrow keys move the hot entry (announced with selectionChanged, message
// 2025); a release inside, Enter or Space accepts it (2028); Escape, a
// click outside or leaving the application cancels (2029, with the initial
// colour). The popup closes and deletes itself after either.
//
// Tests replace the colour dialog with SetColourDialog.

#include <functional>

#include <QWidget>

#include "ui/dialogs/ColourTable.h"

class CColourPopup : public QWidget {
    Q_OBJECT
public:
    // Opens at topLeft (screen coordinates), moved to stay on the screen.
    CColourPopup(const QPoint &topLeft, quint32 colour, quint32 defaultColour,
                 const QString &defaultText, const QString &customText, QWidget *owner);
    ~CColourPopup() override;

    int HotIndex() const { return m_hot; }
    int ChosenIndex() const { return m_chosen; }
    quint32 CurrentColour() const { return m_current; }
    quint32 InitialColour() const { return m_initial; }
    const PopupGeometry &Geometry() const { return m_geometry; }
    bool IsColourDialogOpen() const { return m_dialogOpen; }

    // Makes index hot, redraws and announces it.
    void ChangeSelection(int index);
    void Accept();
    void Cancel();

    // The system colour dialog: initial colour in, true and the chosen
    // colour (alpha ignored) on OK. nullptr restores QColorDialog.
    using ColourDialog = std::function<bool(quint32 initial, quint32 &chosen, QWidget *parent)>;
    static void SetColourDialog(ColourDialog dialog);

signals:
    void selectionChanged(quint32 colour);   // 2025
    void selectionAccepted(quint32 colour);  // 2028
    void selectionCancelled(quint32 colour); // 2029

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    quint32 ColourOf(int index) const;
    void DrawCell(QPainter &painter, int index) const;
    void DrawTextButton(QPainter &painter, int index, const QRect &rect,
                        const QString &text) const;
    void DrawEdges(QPainter &painter, const QRect &rect, int index) const;
    void End();

    PopupGeometry m_geometry;
    int m_hot = kIndexNone;
    int m_chosen = kIndexNone;
    quint32 m_initial = 0;
    quint32 m_current = 0;
    quint32 m_default = 0;
    QString m_defaultText;
    QString m_customText;
    bool m_dialogOpen = false;
    bool m_ended = false;
};
