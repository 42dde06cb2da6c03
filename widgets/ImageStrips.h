#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

namespace quillock {

namespace pictures {

// The pictures compiled into the program (res/quillock.qrc). A strip holds its images side by
// side, all of the strip's height; LoadBitmapImageList cuts it.

// The record icons: a record's icon indexes both strips, which show the same pictures in the
// same order (16 x 16 in the tree and the field list, 32 x 30 in the Select Icon dialog).
// The default pictures of new categories and items are kCategoryIcon and kItemIcon
// (store/PasswordNode.h).
inline constexpr char kRecordIcons16[] = ":/pictures/record-icons-16.png";
inline constexpr char kRecordIcons32[] = ":/pictures/record-icons-32.png";
inline constexpr int kRecordIconCount = 82;
inline constexpr int kRecordIconLargeWidth = 32;
inline constexpr int kRecordIconLargeHeight = 30;

// The main toolbar's 17 buttons, in button order.
inline constexpr char kToolbar16[] = ":/pictures/toolbar-16.png";
inline constexpr int kToolbarImageCount = 17;

// The caption bar above the views: image 0 for the file-name button, 13 for the Go button.
inline constexpr char kCaption16[] = ":/pictures/caption-16.png";
inline constexpr int kCaptionImageCount = 16;
inline constexpr int kCaptionFileImage = 0;
inline constexpr int kCaptionGoImage = 13;

// The shortcut bar's 20 large buttons, in the order of its folders and buttons.
inline constexpr char kShortcut32[] = ":/pictures/shortcut-32.png";
inline constexpr int kShortcutImageCount = 20;
inline constexpr int kShortcutImageWidth = 32;

// The field list's show/hide switch for item values: the magnifying glass is drawn while the
// values are hidden, the padlock while they are shown.
inline constexpr char kValueToggle16[] = ":/pictures/value-toggle-16.png";
inline constexpr int kValuesHiddenImage = 0;
inline constexpr int kValuesShownImage = 1;

// The globe that marks a web address in the field list.
inline constexpr char kLinkGlobe16[] = ":/pictures/link-globe-16.png";

// The About box is this one picture.
inline constexpr char kAbout[] = ":/pictures/about.png";

// The program's icon, for its windows and its desktop entry.
inline constexpr char kAppIcon48[] = ":/pictures/quillock-48.png";
inline constexpr char kAppIcon128[] = ":/pictures/quillock-128.png";

// Width of the images in every 16-pixel strip.
inline constexpr int kSmallImageWidth = 16;

}  // namespace pictures

// Cuts the strip at resourcePath into images imageWidth pixels wide and as high as the strip,
// left to right; a remainder narrower than imageWidth is left out. A strip that cannot be read
// (or a width below 1) gives no images. A strip without an alpha channel takes white as its
// transparent colour.
QList<QPixmap> LoadBitmapImageList(const QString& resourcePath, int imageWidth);

}  // namespace quillock
