#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "mail_helpers/support_category.h"

class ExpressApiRepository;

namespace settings {

enum class SupportStatus { initial, loading, loaded, send, error };

struct SupportState {
    SupportStatus status = SupportStatus::initial;
    SupportCategory category = SupportCategory::generalRequest;
    QString email{};                  // the pre-fill of the e-mail field, read while `initial`
    std::optional<QString> message{}; // the text of the last failure, kept until replaced

    bool operator==(const SupportState &) const = default;
};

// Sent by the page once it has taken the e-mail pre-fill.
struct SupportInitialized {};
struct ChangeCategory {
    SupportCategory category = SupportCategory::generalRequest;
};
struct SendSupportRequest {
    QString title;
    QString email;
    QString description;
    // The end of the log goes along unless the user leaves it out: it can hold customer data.
    bool attachLog = true;
};

// The support page: sends a ticket with the program's version and the end of its log.
class SupportBloc : public Bloc<SupportState> {
    Q_OBJECT

public:
    SupportBloc(std::shared_ptr<ExpressApiRepository> api, QString email, QObject *parent = nullptr);

    void add(const SupportInitialized &event);
    void add(const ChangeCategory &event);
    void add(const SendSupportRequest &event);

private:
    QCoro::Task<void> onSend(SendSupportRequest event);

    std::shared_ptr<ExpressApiRepository> m_api;
};

} // namespace settings
