#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class EmailTextStatus { initial, loading, loaded, saved, error };

struct EmailTextFields {
    int customEmailEnable = 0;

    bool operator==(const EmailTextFields &) const = default;
};
using EmailTextState = ShopSnapshotState<EmailTextStatus, EmailTextFields>;

// The page's typed texts; an empty field is the empty text, never none.
struct EmailTexts {
    QString bccEmail;
    QString replyToEmail;
    QString emailSignature;
    QString jobEmail;
    QString kvaEmail;
    QString invoiceEmail;
};

namespace EmailTextEvent {
struct SetCustomEmailEnable {
    bool enabled = false;
    EmailCategory category = EmailCategory::job;
};
// `templates`: one per category, in index order, as the page shows them.
struct EditEmailText {
    EmailTexts texts;
    QList<EmailTemplate> templates;
};
} // namespace EmailTextEvent

// One template per category in index order: the first of the shop's list of that category, or an
// empty one.
QList<EmailTemplate> generateEmailTemplates(const Shop &shop);

// The e-mail settings the page starts from; a shop without any gets empty ones (no own templates).
ShopEmailSettings emailSettingsOf(const Shop &shop);

class EmailTextBloc : public ShopSettingsBloc<EmailTextState> {
    Q_OBJECT

public:
    EmailTextBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                  QObject *parent = nullptr);

    void add(const EmailTextEvent::SetCustomEmailEnable &event);
    // Saves settings and all ten templates into the newest shop; ignored while a save runs.
    void add(const EmailTextEvent::EditEmailText &event);
};

} // namespace settings
