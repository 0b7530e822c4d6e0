/*
 * Tests the camera choice dialog's lists, preselection, captions and chosen kinds, and the turning
 * of a pipe-separated file filter into Qt's form.
 */
#include "capture/widgets/CameraChoiceDialog.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace capture;

namespace {

// Entries pair a kind with its text; selected is the row preselected.
CameraList List(const QString& caption, int selected)
{
    return CameraList{caption, {{-1, QStringLiteral("No Camera")}, {22, QStringLiteral("TWAIN capture")},
                                {24, QStringLiteral("Load Images From File")}}, selected};
}

TEST(CameraChoiceDialog, OneListPerPhotoObjectPreselectedAndCaptioned)
{
    CameraChoiceDialog dialog({List(QStringLiteral("Photo"), 2), List(QStringLiteral("Thumbprint"), 0)});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Please select your camera"));
    auto* upper = dialog.findChild<QListWidget*>(QStringLiteral("cameraList1"));
    auto* lower = dialog.findChild<QListWidget*>(QStringLiteral("cameraList2"));
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->count(), 3);
    // Each list's selected kind: row 2 gives 24, row 0 gives -1.
    EXPECT_EQ(dialog.chosenKinds(), (std::vector<int>{24, -1}));
    lower->setCurrentRow(1);
    EXPECT_EQ(dialog.chosenKinds(), (std::vector<int>{24, 22}));
    QStringList captions;
    for (auto* label : dialog.findChildren<QLabel*>())
        captions << label->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Thumbprint")));
}

TEST(CameraChoiceDialog, FileFilterInTheDialogsForm)
{
    // The text in parentheses is rebuilt from the pattern, as *.TIF becoming *.tif shows, with
    // semicolons turned to spaces.
    EXPECT_EQ(FileDialogFilter(QStringLiteral("Common Files (*.bmp;*.jpg)|*.bmp;*.jpg|TIFF files (*.TIF)|*.tif|")),
              QStringLiteral("Common Files (*.bmp *.jpg);;TIFF files (*.tif)"));
}

} // namespace
