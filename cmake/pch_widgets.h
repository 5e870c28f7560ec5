// Precompiled for widget libraries: the core set plus the widgets every screen uses.
#include "pch_core.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
