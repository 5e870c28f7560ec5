#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class SMTPStatus { initial, loading, loaded, saved, success, error };

struct SMTPState {
    SMTPStatus status = SMTPStatus::initial;
    // The record the page was opened with; after a save the one the backend answered with.
    std::optional<ShopSmtp> smtp{};
    bool ssl = true;
    std::optional<QString> message{};
    // True when `message` is a whole sentence for the user rather than an error's text.
    bool messageOverride = false;

    bool operator==(const SMTPState &) const = default;
};

namespace SMTPEvent {
struct TestSMTP {
    QString senderName;
    QString recipient;
    Shop shop;
};
struct ChangeSSL {
    bool ssl = false;
};
struct EditSMTP {
    Shop shop;
};
} // namespace SMTPEvent

// The sentence shown when the test mail could not be sent.
inline const QString smtpTestFailedText =
    QStringLiteral("Beim Senden der E-Mail ist ein Fehler aufgetreten. Überprüfen Sie die Daten.");

// The typed values of the page.
struct SmtpTexts {
    QString username;
    QString senderEmail;
    QString password;
    QString host;
    QString port;
};

// A port the record can hold and a server can listen on: 1 to 65535; none otherwise.
std::optional<int> parseSmtpPort(const QString &text);

// The record to save: `current` (StoreBloc's shop at this moment) with a new mail server built from
// the texts as typed and the switch.
Shop buildSmtpShop(const Shop &current, const SMTPState &state, const SmtpTexts &texts);

// Sends the test mail: sender name, recipient, server. Fails with an exception.
using SmtpTestSender = std::function<QCoro::Task<void>(QString, QString, ShopSmtp)>;

class SMTPBloc : public ShopSettingsBloc<SMTPState> {
    Q_OBJECT

public:
    // Without a sender the real test mail is sent.
    SMTPBloc(std::optional<ShopSmtp> smtp, std::shared_ptr<ShopRepository> repository, SmtpTestSender sender = {},
             QObject *parent = nullptr);

    // Ignored while a test or a save runs.
    void add(const SMTPEvent::TestSMTP &event);
    void add(const SMTPEvent::ChangeSSL &event);
    void add(const SMTPEvent::EditSMTP &event);

protected:
    // Every new state drops the test's sentence; the saved state carries the backend's mail server.
    SMTPState withStatus(SMTPStatus status) const override;
    SMTPState savedState(const Shop &sent, const Shop &stored) const override;

private:
    QCoro::Task<void> onTest(SMTPEvent::TestSMTP event);

    SmtpTestSender m_sender;
    bool m_testing = false;
};

} // namespace settings
