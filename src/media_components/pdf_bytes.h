#pragma once

#include <QByteArray>

// True when `bytes` start with the PDF file signature "%PDF"; fewer than four bytes never do.
bool isPdfBytes(const QByteArray &bytes);
