#pragma once

// The skin set: every image the user interface draws by name, with the size
// its place on screen needs, drawn from the SVG artwork in ombrel/art.
//
// The images, by where they appear:
//   - the seven image buttons above the page and photo lists, four states each
//     (normal, hover, pushed, disabled); the captions of these buttons are
//     cleared, so the glyph alone says what the button does;
//   - the default state images of every other image button (OK, Cancel);
//   - the main toolbar icons (a 28-pixel pictogram at the left of a wide,
//     transparent image; the toolbar writes the caption on the right) and the
//     16-pixel canvas toolbar icons;
//   - the mark of the current layout in the layout menu, the About box logo
//     band and the splash picture.

#include <vector>

#include <QImage>
#include <QString>

namespace skin {

struct SkinImage {
    QString name;   // the file name in the archive, which is the name in the image store
    QImage image;   // Format_ARGB32, exactly the size the place needs
};

struct SkinSources {
    QString artFolder;   // ombrel/art/, ending with '/'
    QString version;     // the program's version, shown on the splash
};

// Draws the whole set in archive order. Returns false with a reason when a
// piece of artwork is missing or broken, or an image came out at a wrong size.
bool DrawSkinSet(const SkinSources &sources, std::vector<SkinImage> *images, QString *error);

} // namespace skin
