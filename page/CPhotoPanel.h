#pragma once

// One photo frame of a page. It is made from a panel geometry of the
// configuration's layout (app/CPanelGeometry), and carries the photo shown
// in it, the part of the photo that is drawn, and the colour adjustments.
//
// A panel with a photo counts itself as one user of the photo file
// (CPhotoReferenceCount) for as long as it shows it: SetPhoto moves the
// count, a copy takes its own reference and destruction gives it back.
//
// Panels belong to the user-interface thread, except that the publish
// worker draws them (without the reduced-copy cache) while the window waits.

#include <memory>

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "app/CPanelGeometry.h"
#include "app/FloatRect.h"

#include <pugixml.hpp>

class CKestrineProject;
class CPageItem;
class QPainter;

// How DrawPhoto draws, chosen by the caller for what the drawing is for.
// The defaults draw a page once from scratch (the export); the canvas turns
// on what it needs to redraw one panel over its own earlier drawing.
struct PhotoDrawOptions {
    // Fill the panel with the page background and keep the photo inside the
    // panel (its rectangle as the clip rounds it), so a panel drawn again
    // over its earlier drawing gives the same pixels and a turned photo
    // leaves no trace of the old one. Without it only a turned photo is
    // clipped, and the smoothed edges of an unturned one blend into what
    // lies under them.
    bool repaintsOver = false;
    // Keep the whole photo reduced to the drawn scale and draw from it while
    // only the source part moves, which makes each pan step cheap. Only on
    // the user-interface thread. Without it the source part's neighbourhood
    // is reduced on each draw, which samples a little differently.
    bool cachesReducedPhoto = false;
    // Antialias the edges of a photo drawn through the colour matrix. The
    // canvas has always drawn adjusted photos with hard edges and the export
    // smoothed them; either way round would move their edge pixels.
    bool smoothsAdjustedEdges = true;
};

class CPhotoPanel {
public:
    static constexpr float kNeutralContrast = 20;
    static constexpr float kNeutralBrightness = 0;
    static constexpr float kNeutralSaturation = 20;
    static constexpr float kNeutralHue = 0;

    CPhotoPanel() = default;
    // An empty panel (no photo, neutral adjustments) on the geometry.
    explicit CPhotoPanel(const CPanelGeometry &geometry) : m_geometry(geometry) {}
    // A full copy of every field, strings included; a copy that shows a
    // photo counts as one more user of it.
    CPhotoPanel(const CPhotoPanel &other);
    CPhotoPanel &operator=(const CPhotoPanel &other);
    // Gives back the photo reference, as Reset does.
    ~CPhotoPanel();

    const CPanelGeometry &Geometry() const { return m_geometry; }

    // The panel's rectangle in an area of areaWidth x areaHeight pixels
    // (the free PanelRect of its geometry).
    FloatRect PanelRect(int frameSize, int margin, int areaWidth, int areaHeight) const
    {
        return ::PanelRect(m_geometry, frameSize, margin, QSize(areaWidth, areaHeight));
    }

    // The photo shown; an empty path leaves the panel without one. The new
    // path's count goes up before the old one's goes down, so setting the
    // same path again changes nothing.
    void SetPhoto(const QString &path);
    bool HasPhoto() const { return !m_photoPath.isEmpty(); }
    // No photo, no source part, default flags and neutral adjustments.
    void Reset();

    // Each clamps to its range, stores and marks the panel adjusted.
    void SetContrast(float value);   // 4..80
    void SetBrightness(float value); // -20..20
    void SetSaturation(float value); // 0..60
    void SetHue(float value);        // -45..45
    // Clamps to 0..360; leaves the adjusted flag alone.
    void SetRotate(float value);
    // Not adjusted, every adjustment and the rotation neutral.
    void ResetAdjustments();

    // Crops a photo of photoWidth x photoHeight to the panel's aspect: the
    // panel size is truncated to whole pixels; a photo wider than the panel
    // keeps its full height and moves sideways (DragFlag), any other keeps
    // its full width and moves up and down. The excess is cut evenly.
    void FitSource(float panelWidth, float panelHeight, int photoWidth, int photoHeight);
    // Moves the source part against the mouse by one photo pixel per screen
    // pixel, along DragFlag's direction only (both ways once the photo is
    // zoomed in), and keeps it inside the photo. True when it moved.
    bool Pan(int dx, int dy);
    // Zooms the fitted photo by factor around anchor (a point of the panel
    // as fractions of its size), between the fill and one photo pixel per
    // page pixel of the panel (panel: its size in page pixels); see
    // panelzoom::Zoom. True when the source part changed.
    bool Zoom(double factor, const QPointF &anchor, const QSizeF &panel);
    // Back to the fill, centred, as a newly dropped photo. True when the
    // source part changed.
    bool ResetZoom(const QSizeF &panel);
    // Takes over the photo of another panel with everything about how it is
    // shown (source part, turn, adjustments) while keeping its own geometry;
    // panelWidth x panelHeight is this panel's size in page pixels. A source
    // part of this panel's shape is kept as it is; for another shape the
    // photo is fitted anew around the middle of the part that was shown, so
    // a pan is kept as far as the new shape allows.
    void TakePhotoOf(const CPhotoPanel &other, float panelWidth, float panelHeight);

    // Draws the source part of photo into rect through the colour matrix
    // (when adjusted) and the rotation, fitting the photo first if needed.
    // background is the page's ARGB background colour and pageMargin its
    // photo margin. photoScale is how far photo is reduced from the file's
    // pixels (the export decodes large JPEGs at 1/2, 1/4 or 1/8), in which
    // the source part stays measured. The painter is left as it was found.
    void DrawPhoto(QPainter &painter, const FloatRect &rect, const QImage &photo,
                   quint32 background, int pageMargin, const PhotoDrawOptions &options,
                   double photoScale = 1.0);

    // The clockwise quarter turn, or the counter-clockwise one, of the photo,
    // written in the photo's own format (a JPEG turned without loss where
    // its size allows, else at quality 95; PNG as PNG; a format Qt cannot
    // write is not turned): over the photo file itself when only this panel
    // shows it, otherwise as a new "<ticks>.<suffix>" beside it that this
    // panel then shows. Only the project's own files are written
    // (PrepareTurn). The turned photo is fitted anew when next drawn. False
    // when the panel has no photo or its photo cannot be decoded or written
    // (the panel keeps it: a missing photo may come back).
    bool TurnPhotoFile(bool clockwise, CKestrineProject &project);
    // Makes the photo one the project may turn and returns the file the
    // turn will write (the window keeps its bytes for undo in between): the
    // photo itself when it is a regular file in the project's Photos folder
    // (CKestrineProject::IsOwnPhotoFile), otherwise a copy made there
    // (CopyPhotoIn) that this panel shows from now on. Empty when neither.
    QString PrepareTurn(CKestrineProject &project);

    // The "Panel" element of a page in the project file: geometry, source
    // part, photo (stored relative to the project folder), photo size, and
    // the adjustments only when they are in use. Load takes a reference on
    // the photo and clamps the adjustments; it uses them only when all five
    // are present, otherwise the panel is left unadjusted.
    void Save(pugi::xml_node panel, const CKestrineProject &project) const;
    void Load(pugi::xml_node panel, const CKestrineProject &project);

    // Frees the reduced copy kept for panning (cachesReducedPhoto); the page
    // calls it when it stops being the active page.
    void DropScreenCache() { m_screenCache = ScreenCache(); }

    // The "Rotate left" / "Rotate right" command on this panel of page:
    // turns the photo file (TurnPhotoFile) and repaints the canvas at once
    // with this panel shown selected. Nothing without a photo.
    void RotatePhotoFile(CPageItem &page, bool clockwise);

    const QString &PhotoPath() const { return m_photoPath; }
    float Rotate() const { return m_rotate; }
    float Contrast() const { return m_contrast; }
    float Brightness() const { return m_brightness; }
    float Saturation() const { return m_saturation; }
    float Hue() const { return m_hue; }
    bool IsAdjusted() const { return m_adjusted; }
    const FloatRect &SourcePart() const { return m_sourcePart; }
    bool IsSourceCalced() const { return m_sourceCalced; }
    void SetSourceCalced(bool calced) { m_sourceCalced = calced; }
    // Shows part of the photo (in the file's pixels) as it is, fitted.
    void SetSourcePart(const FloatRect &part)
    {
        m_sourcePart = part;
        m_sourceCalced = true;
    }
    bool DragFlag() const { return m_dragFlag; }
    int PhotoWidth() const { return m_photoWidth; }
    int PhotoHeight() const { return m_photoHeight; }

private:
    // The photo and source part to draw from: the whole photo reduced to the
    // drawn scale (cacheReduced; kept while only the source position
    // changes) or the source part's neighbourhood at that scale, with the
    // colour matrix applied. Returns the image and the source part in it.
    // deviceScale is how many device pixels one unit of target covers.
    QImage PrepareSource(const QImage &photo, const QRectF &target, bool cacheReduced,
                         QRectF *source, double photoScale = 1.0, double deviceScale = 1.0);

    // Where the panel lies, from the layout (or the project file).
    CPanelGeometry m_geometry;
    // The photo; a panel made from a layout starts with all of these at
    // their defaults.
    QString m_photoPath;
    float m_rotate = 0;      // 0..360 degrees
    float m_contrast = 20;   // 4..80, 20 neutral
    float m_brightness = 0;  // -20..20, 0 neutral
    float m_saturation = 20; // 0..60, 20 neutral
    float m_hue = 0;         // -45..45, 0 neutral
    bool m_adjusted = false;
    FloatRect m_sourcePart;  // in photo pixels
    bool m_sourceCalced = false;
    bool m_dragFlag = false; // true: spans the full height, moves horizontally
    int m_photoWidth = 0;
    int m_photoHeight = 0;

    // The reduced photo kept by cachesReducedPhoto (user-interface thread
    // only).
    struct ScreenCache {
        qint64 photoKey = 0;
        QSize size;
        bool adjusted = false;
        float contrast = 0, brightness = 0, saturation = 0, hue = 0;
        QImage image;
    };
    ScreenCache m_screenCache;
};
