#include <qrencode.h>

#include "features/pos/printing/receipt_qr_code.h"

extern "C" Q_DECL_EXPORT QByteArray morvantisReceiptQrModules(const QByteArray &data, int &width)
{
    QRcode *code =
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    width = code->width;
    QByteArray modules(qsizetype(width) * width, Qt::Uninitialized);
    for (qsizetype i = 0; i < modules.size(); ++i)
        modules[i] = char(code->data[i] & 1);
    QRcode_free(code);
    return modules;
}
