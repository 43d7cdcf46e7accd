#pragma once

// The skin images the user interface asks the image store for, with the
// pixel size of the place each one fills. Written out here independently of
// the skin compiler, so a name or size that drifts there is caught.

#include <vector>

#include <QString>

struct ExpectedSkinImage {
    QString name;
    int width;
    int height;
};

inline std::vector<ExpectedSkinImage> ExpectedSkinImages()
{
    std::vector<ExpectedSkinImage> table;
    const struct { const char *stem; int w, h; } buttons[] = {
        {"vl", 35, 23},        {"vr", 18, 23},        {"page_del", 45, 23},
        {"page_clear", 45, 23}, {"image_add", 45, 23}, {"image_del", 45, 23},
        {"image_clear", 45, 23},
    };
    for (const auto &b : buttons)
        for (const char *state : {"normal", "hover", "pushed", "disabled"})
            table.push_back({QStringLiteral("%1_%2.png").arg(QLatin1String(b.stem), QLatin1String(state)), b.w, b.h});
    for (const char *state : {"normal", "hover", "pushed"})
        table.push_back({QStringLiteral("button_%1.png").arg(QLatin1String(state)), 104, 26});
    for (const char *tool : {"new", "open", "save", "publish"})
        table.push_back({QStringLiteral("dui_button_%1_normal.png").arg(QLatin1String(tool)), 100, 40});
    for (const char *icon : {"turn_left", "turn_right", "brightness", "text"})
        table.push_back({QLatin1String(icon) + QLatin1String(".png"), 16, 16});
    table.push_back({QStringLiteral("menu_dot.png"), 18, 12});
    table.push_back({QStringLiteral("logo.png"), 475, 85});
    table.push_back({QStringLiteral("screen_splash.png"), 500, 340});
    return table;
}

// The image buttons with four state images ("button" has no disabled one).
inline const char *const kStateButtonStems[] = {
    "vl", "vr", "page_del", "page_clear", "image_add", "image_del", "image_clear",
};
