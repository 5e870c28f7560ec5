/*
 * Recognises PDF data by its first four bytes alone, without parsing further.
 */
#include "media_components/pdf_bytes.h"

bool isPdfBytes(const QByteArray &bytes)
{
    return bytes.startsWith("%PDF");
}
