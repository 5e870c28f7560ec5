#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

// Renders page 1 of a PDF at five times its nominal size on white and returns it as PNG. Throws
// FileError when the bytes are no readable PDF or the page cannot be rendered, ModuleUnavailable when
// the PDF module cannot be loaded.
QCoro::Task<QByteArray> convertPdfToImage(QByteArray pdf);
