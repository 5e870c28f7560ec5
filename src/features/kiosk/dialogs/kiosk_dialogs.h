#pragma once

#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include "features/kiosk/screens/kiosk_context.h"

class PatternLock;
class SignaturePad;

namespace kiosk {

// The customer signs the order after reading what the signature covers and the shop's notices for
// this device and these faults. The PNG of the strokes; none when cancelled, dismissed or unsigned.
QCoro::Task<std::optional<QByteArray>> showSignatureDialog(QWidget *context, KioskContext kiosk);
// The lock-code type chooser ("Pin", "Text", "Muster"); returns when it is closed.
QCoro::Task<void> showPasswordTypeDialog(QWidget *context, KioskContext kiosk);
// Typing a PIN or a password into the kiosk's lock-code input; true when saved.
QCoro::Task<bool> showTextPinPasswordDialog(QWidget *context, KioskContext kiosk, bool pinMode);
// Drawing a pattern; true when confirmed, the pattern's digits then stand in the lock-code input.
QCoro::Task<bool> showGesturePasswordDialog(QWidget *context, KioskContext kiosk);
// The business login; true when "Starten" was pressed (the login itself runs in the kiosk holder).
QCoro::Task<bool> showB2BCustomerDialog(QWidget *context, KioskContext kiosk);

// The declaration beside the signature pad, line by line.
QStringList kioskSignatureDeclaration(KioskContext kiosk);

// The pattern entry body, for tests that draw on it.
class GestureDialog : public QWidget {
    Q_OBJECT

public:
    explicit GestureDialog(QWidget *parent = nullptr);
    PatternLock *lock() const { return m_lock; }
    QString kept() const { return m_kept; }

Q_SIGNALS:
    void confirmed(const QString &pattern);
    void cancelled();

private:
    PatternLock *m_lock = nullptr;
    QString m_kept;
};

} // namespace kiosk
