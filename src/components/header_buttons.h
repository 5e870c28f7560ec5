#pragma once

#include <functional>

#include <QColor>

class ContainerIconButton;
class QHBoxLayout;
class QScrollArea;
class QString;
class QToolButton;
class QWidget;
enum class IconKind;

// Buttons the pages put into their header rows.

// The menu icon ("menuButton") by which a narrow layout reaches the menu; `open` shows it.
QToolButton *pageMenuButton(std::function<void()> open);

// The back arrow ("backButton") of a page without an app bar; the page connects its click.
QToolButton *pageBackButton(QWidget *parent);

// The grey cancel icon ("closeButton", "Schließen") at the right of a heading; a click runs `onClose`.
QToolButton *headingCloseButton(QWidget *owner, const std::function<void()> &onClose);

// The reload icon ("reloadButton", "Neu laden") in `iconColor`.
QToolButton *reloadToolButton(const QColor &iconColor);

// A small icon-only ContainerIconButton `objectName` whose tooltip says what it does, on `background`
// (invalid: the primary colour). Headers and list cards use it.
ContainerIconButton *smallIconButton(IconKind icon, const QString &tooltip, const QString &objectName,
                                     const QColor &background = QColor());

// The header's `buttons` in a strip ("headerButtonsScrollArea") that scrolls sideways where the page is
// narrower than they are and shows them all where there is room. Beside a title, a row of buttons
// would otherwise make the page as wide as all of them, wider than the page beside the side bar of an
// 800-pixel window.
QScrollArea *headerButtonsStrip(QHBoxLayout *buttons);
