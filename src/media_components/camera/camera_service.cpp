/*
 * Latches a camera session's state, so that a failure is final and repeated reports emit nothing.
 */
#include "media_components/camera/camera_service.h"

void CameraSession::reportReady()
{
    if (m_ready || m_failed)
        return;
    m_ready = true;
    Q_EMIT ready();
}

void CameraSession::reportFailure(const QString &message)
{
    if (m_failed)
        return;
    m_ready = false;
    m_failed = true;
    Q_EMIT failed(message);
}
