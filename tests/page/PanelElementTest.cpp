/*
 * Checks how a photo panel is written to an XML element and read back. Saving takes geometry,
 * source part and photo from the panel and uses the project to shorten paths inside its folder;
 * loading reverses this, clamps the adjustments and registers the photo in the static use counts.
 * The two directions are tested apart, with hand-written XML for loading, so an error made alike
 * in both cannot cancel itself out.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <pugixml.hpp>

#include "app/CKestrineProject.h"
#include "app/CPhotoReferenceCount.h"
#include "page/CPhotoPanel.h"

namespace {

// Provides an empty project on disk, which Save and Load need to convert photo paths, and a
// document to hold the saved elements.
class PanelElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counts are shared by the whole process; without this the exact count checked after
        // loading could include panels of other tests.
        CPhotoReferenceCount::Clear();
        ASSERT_TRUE(project.Create(dir.path(), "Album"));
        // Ends with a slash, as the tests append "Photos/..." to it directly.
        folder = project.ProjectFolder();
    }

    // Returns the names in document order, so comparing the list checks the order of writing as
    // well as the set of names.
    QStringList AttributeNames(pugi::xml_node node)
    {
        QStringList names;
        for (pugi::xml_attribute a : node.attributes())
            names.append(QString::fromUtf8(a.name()));
        return names;
    }

    QTemporaryDir dir;
    CKestrineProject project;
    QString folder;
    pugi::xml_document doc;
};

} // namespace

TEST_F(PanelElementTest, SavesEveryFieldInOrderWithTheProjectMacro)
{
    CPanelGeometry geometry;
    geometry.SetAttribute("left", "0.25");
    geometry.SetAttribute("top", "0.5");
    geometry.SetAttribute("width", "0.125");
    // More digits than are saved, to show the rounding. Width and height are stored under "r" and
    // "b", which hold sizes and not the right and bottom edges.
    geometry.SetAttribute("height", "0.333333333");
    geometry.SetAttribute("LM", "1");
    geometry.SetAttribute("TM", "-1.5");
    geometry.SetAttribute("RM", "2");
    geometry.SetAttribute("BM", "0");
    CPhotoPanel p(geometry);
    p.SetPhoto(folder + "Photos/Summer/1.jpg");
    // A square panel on a 400 x 300 photo keeps the full height and a width of 300, so x = (400 -
    // 300) / 2 = 50. The photo can then move sideways, which sets the drag flag.
    p.FitSource(100, 100, 400, 300);

    pugi::xml_node node = doc.append_child("Panel");
    p.Save(node, project);
    EXPECT_EQ(AttributeNames(node),
              QStringList({"l", "t", "r", "b", "lm", "tm", "rm", "bm", "SourcePartX",
                           "SourcePartY", "SourcePartWidth", "SourcePartHeight", "SourceCalced",
                           "PhotoFile", "PhotoWidth", "PhotoHeight", "DragFlag"}));
    EXPECT_STREQ(node.attribute("l").value(), "0.25");
    EXPECT_STREQ(node.attribute("b").value(), "0.333333"); // "%g", six digits
    EXPECT_STREQ(node.attribute("tm").value(), "-1.5");
    EXPECT_STREQ(node.attribute("SourcePartX").value(), "50");
    EXPECT_STREQ(node.attribute("SourcePartWidth").value(), "300");
    EXPECT_STREQ(node.attribute("SourceCalced").value(), "true");
    // The folder becomes the macro and the remaining slashes become backslashes; Load has to undo
    // both.
    EXPECT_STREQ(node.attribute("PhotoFile").value(), "$(ProjectDirectory)Photos\\Summer\\1.jpg");
    EXPECT_STREQ(node.attribute("PhotoWidth").value(), "400");
    EXPECT_STREQ(node.attribute("DragFlag").value(), "true");

    // Adjustments are written only while in use; a photo outside the project
    // stays as it is.
    p.SetHue(-12.5f);
    p.SetPhoto("/elsewhere/2.png");
    pugi::xml_node adjusted = doc.append_child("Panel");
    p.Save(adjusted, project);
    // The first 17 names are those checked above, so mid(17) leaves just the adjustments. Setting
    // the hue alone brings out all five, the others with their defaults, because Load treats an
    // incomplete group as none.
    EXPECT_EQ(AttributeNames(adjusted).mid(17),
              QStringList({"Contrast", "Brightness", "Saturation", "Hue", "Rotate"}));
    EXPECT_STREQ(adjusted.attribute("Hue").value(), "-12.5");
    EXPECT_STREQ(adjusted.attribute("Contrast").value(), "20");
    EXPECT_STREQ(adjusted.attribute("PhotoFile").value(), "/elsewhere/2.png");
}

TEST_F(PanelElementTest, LoadsClampsAndTakesAPhotoReference)
{
    // The first two rows go past the limits: contrast 100 becomes 80, saturation 70 becomes 60,
    // hue -60 becomes -45, brightness -25 becomes -20 and rotation 400 becomes 360. The third
    // lacks only Rotate, and that discards its other four values.
    struct Case {
        const char *xml;
        bool adjusted;
        float contrast, brightness, saturation, hue, rotate;
    } const cases[] = {
        {R"(<Panel Contrast="100" Brightness="3" Saturation="70" Hue="-60" Rotate="90"/>)", true,
         80, 3, 60, -45, 90},
        {R"(<Panel Contrast="33.7" Brightness="-25" Saturation="0" Hue="10" Rotate="400"/>)", true,
         33.7f, -20, 0, 10, 360},
        // Incomplete: everything neutral and not adjusted.
        {R"(<Panel Contrast="40" Brightness="3" Saturation="10" Hue="5"/>)", false, 20, 0, 20, 0, 0},
        {R"(<Panel/>)", false, 20, 0, 20, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(c.xml));
        CPhotoPanel p;
        p.Load(d.first_child(), project);
        EXPECT_EQ(p.IsAdjusted(), c.adjusted);
        EXPECT_FLOAT_EQ(p.Contrast(), c.contrast);
        EXPECT_FLOAT_EQ(p.Brightness(), c.brightness);
        EXPECT_FLOAT_EQ(p.Saturation(), c.saturation);
        EXPECT_FLOAT_EQ(p.Hue(), c.hue);
        EXPECT_FLOAT_EQ(p.Rotate(), c.rotate);
        // None of these elements has a PhotoFile, so the panel must stay without a photo.
        EXPECT_FALSE(p.HasPhoto());
    }

    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(
        R"(<Panel l="0.5" t=" 0.25" r="0.5" b="1e-1" lm="-2" tm="x" rm="1.5" bm="3"
                  SourcePartX="12.5" SourcePartY="-3" SourcePartWidth="300" SourcePartHeight="200"
                  SourceCalced="Yes" PhotoFile="$(ProjectDirectory)Photos\X\a b.jpg"
                  PhotoWidth="640" PhotoHeight="480" DragFlag="0"/>)"));
    CPhotoPanel p;
    // The element mixes odd spellings: a leading space, an exponent, a margin that is no number,
    // "Yes" and "0" as flags, and backslashes in the path.
    p.Load(d.first_child(), project);
    EXPECT_FLOAT_EQ(p.Geometry().Left(), 0.5f);
    EXPECT_FLOAT_EQ(p.Geometry().Top(), 0.25f);
    EXPECT_FLOAT_EQ(p.Geometry().Height(), 0.1f);
    EXPECT_FLOAT_EQ(p.Geometry().LM(), -2);
    // "x" is not a number and reads as 0, without spoiling the attributes around it.
    EXPECT_FLOAT_EQ(p.Geometry().TM(), 0);
    EXPECT_EQ(p.SourcePart(), (FloatRect{12.5f, -3, 300, 200})); // taken as written
    EXPECT_TRUE(p.IsSourceCalced());
    EXPECT_FALSE(p.DragFlag());
    EXPECT_EQ(p.PhotoWidth(), 640);
    EXPECT_EQ(p.PhotoPath(), folder + "Photos/X/a b.jpg");
    // The count is kept under the expanded path with forward slashes, so a panel loaded from the
    // macro form shares it with one given the full path.
    EXPECT_EQ(CPhotoReferenceCount::UseCount(folder + "Photos/X/a b.jpg"), 1);
}
