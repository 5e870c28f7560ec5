#include "features/jobs/dialogs/find_price_dialog.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/theme.h"
#include "device_repository/device_repository.h"
#include "error_repository/error_repository.h"
#include "features/jobs/blocs/find_price_bloc.h"
#include "features/jobs/dialogs/job_list_dialogs.h"

namespace jobs {

namespace {

// A choice field with a mark at its end, hidden until a record is chosen.
CustomTextField *findPriceField(CustomTextField::Options options, const QString &name, IconKind icon,
                                const QString &tooltip, const QString &markName, QLabel *&mark, QWidget *parent)
{
    options.objectName = name;
    CustomTextField *field = makeField(options, parent);
    mark = new QLabel(parent);
    mark->setPixmap(kitPixmap(icon, themeColors().primary, 22, parent->devicePixelRatioF()));
    mark->setToolTip(tooltip);
    mark->hide();
    mark->setObjectName(markName);
    field->setSuffix(mark);
    return field;
}

} // namespace

FindPriceDialog::FindPriceDialog(FindPriceBloc &bloc, QWidget *parent)
    : JobDialogBody(
          QStringLiteral("Preis finden"),
          QStringLiteral("Schlagen Sie schnell und einfach nach, welchen Preis Sie für einen Fehler bei einem "
                         "bestimmten Gerät verlangen."),
          500, parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("findPriceDialog"));
    std::shared_ptr<DeviceRepository> devices = bloc.devices();
    CustomTextField::Options deviceOptions;
    deviceOptions.label = QStringLiteral("Gerät");
    deviceOptions.required = true;
    deviceOptions.suggestions =
        recordSuggestions<Device>([devices](const QString &text) { return devices->queryDevices(text, 0); });
    m_deviceField = findPriceField(deviceOptions, QStringLiteral("deviceField"), IconKind::info,
                                   QStringLiteral("Es ist ein\nGerät ausgewählt"), QStringLiteral("deviceChosenMark"),
                                   m_deviceMark, this);
    content()->addWidget(m_deviceField);

    std::shared_ptr<ErrorRepository> errors = bloc.errors();
    CustomTextField::Options errorOptions;
    errorOptions.label = QStringLiteral("Fehler");
    errorOptions.required = true;
    FindPriceBloc *holder = &bloc;
    errorOptions.suggestions = [errors, holder](QString text) -> QCoro::Task<SuggestionResult> {
        ErrorQuery query;
        if (holder->state().device)
            query.errorPrices = holder->state().device->errorPrices;
        const auto [count, found] = co_await errors->queryErrors(text, query);
        SuggestionResult result{int(count), {}};
        for (const Error &error : found)
            result.records << SuggestionItem{error.name, QVariant::fromValue(error)};
        co_return result;
    };
    m_errorField = findPriceField(errorOptions, QStringLiteral("errorField"), IconKind::build,
                                  QStringLiteral("Es ist ein\nFehler ausgewählt"), QStringLiteral("errorChosenMark"),
                                  m_errorMark, this);
    content()->addWidget(m_errorField);

    m_priceCaption = new QLabel(QStringLiteral("Für den ausgewählten Fehler\nveranschlagter Preis:"), this);
    m_priceCaption->setObjectName(QStringLiteral("priceCaptionLabel"));
    content()->addSpacing(10);
    content()->addWidget(m_priceCaption);
    m_priceBox = priceBox(0.0, {}, this);
    m_priceBox->setObjectName(QStringLiteral("priceBox"));
    content()->addWidget(m_priceBox, 0, Qt::AlignLeft);

    connect(m_deviceField, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (item && item->value.canConvert<Device>()) {
            m_bloc.add(SelectDevice{item->value.value<Device>()});
            m_deviceField->setText(item->text);
            QTimer::singleShot(0, m_errorField, [this] { m_errorField->focusInput(); });
        } else {
            m_bloc.add(SelectDevice{});
            m_deviceField->setText(QString());
        }
    });
    connect(m_deviceField, &CustomTextField::changed, this, [this] { m_bloc.add(SelectDevice{}); });
    connect(m_errorField, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (item && item->value.canConvert<Error>()) {
            m_bloc.add(SelectError{item->value.value<Error>()});
            m_errorField->setText(item->text);
        } else {
            m_bloc.add(SelectError{});
            m_errorField->setText(QString());
        }
    });
    connect(m_errorField, &CustomTextField::changed, this, [this] { m_bloc.add(SelectError{}); });
    connect(&m_bloc, &BlocBase::stateChanged, this, &FindPriceDialog::onState);
    onState();
}

void FindPriceDialog::onState()
{
    const FindPriceState &state = m_bloc.state();
    const bool hadError = m_errorField->isVisible();
    m_deviceMark->setVisible(state.device.has_value());
    m_errorField->setVisible(state.device.has_value());
    if (!state.device && hadError)
        m_errorField->setText(QString());
    m_errorMark->setVisible(state.error.has_value());
    const bool showPrice = state.device && state.error && state.status == FindPriceStatus::gotPrice;
    m_priceCaption->setVisible(showPrice);
    m_priceBox->setVisible(showPrice);
    m_priceBox->setAmount(state.price.value_or(0.0));
    if (isVisible())
        refit();
}

QCoro::Task<void> showFindPriceDialog(QWidget *from, std::shared_ptr<DeviceRepository> devices,
                                      std::shared_ptr<ErrorRepository> errors)
{
    auto *bloc = new FindPriceBloc(std::move(devices), std::move(errors));
    auto *body = new FindPriceDialog(*bloc);
    bloc->setParent(body);
    QObject::connect(body, &QObject::destroyed, bloc, [bloc] { bloc->close(); });
    co_await showJobDialog(from, body);
}

} // namespace jobs
