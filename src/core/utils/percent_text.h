#pragma once

#include <QString>

// A tax rate as the tax drop-downs and the till show it: "19,00 %".
QString percentText(double rate);
