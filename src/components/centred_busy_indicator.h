#pragma once

class QString;
class QWidget;

// A widget with a 40 pixel BusyIndicator named `objectName` in its middle: what a page or a list shows
// while its first load runs.
QWidget *centredBusyIndicator(const QString &objectName);
