// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

namespace quillock {

namespace pictures {

// The pictures compiled into the program (res/quillock.qrc). A strip holds its images side by
// side, all of the strip's height; LoadBitmapImageList cuts it. Every strip and the About
// picture have a twin drawn at twice the size for screens of double density, named with "@2x"
// before the ".png" (HighResolutionPath); the loaders below pick it.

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
//
// For a devicePixelRatio above 1 the images are cut from the strip's twin at twice the size and
// carry a device pixel ratio of 2: they take the same room as the small ones, with every pixel
// drawn. A twin that is missing or not exactly twice the strip's size is passed over for the
// strip itself. Without a ratio, the application's is taken (that of its densest screen).
QList<QPixmap> LoadBitmapImageList(const QString& resourcePath, int imageWidth,
                                   qreal devicePixelRatio);
QList<QPixmap> LoadBitmapImageList(const QString& resourcePath, int imageWidth);

// The strip's images as icons that hold both drawings, so that each screen a widget moves to
// gets the one made for its density.
QList<QIcon> LoadIconList(const QString& resourcePath, int imageWidth);

// A single picture, from its twin at twice the size when devicePixelRatio is above 1.
QPixmap LoadPicture(const QString& resourcePath, qreal devicePixelRatio);

// Where the twin at twice the size of the picture at path lies: "strip.png" -> "strip@2x.png".
QString HighResolutionPath(const QString& path);

}  // namespace quillock
