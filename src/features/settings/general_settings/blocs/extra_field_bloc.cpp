#include "features/settings/general_settings/blocs/extra_field_bloc.h"

#include "core/bloc/replace_if_given.h"
#include "features/settings/general_settings/blocs/settings_rows.h"
#include "shop_repository/shop_repository.h"

namespace settings {

ExtraFieldState ExtraFieldState::copyWith(ExtraFieldStatus nextStatus, std::optional<QList<ExtraField>> fields,
                                          std::optional<QString> nextMessage) const
{
    ExtraFieldState next = *this;
    next.status = nextStatus;
    replaceIfGiven(next.extraFields, std::move(fields));
    replaceIfGiven(next.message, std::move(nextMessage));
    return next;
}

int extraFieldIndexOf(const QList<ExtraField> &fields, const ExtraField &replaced)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (replaced.extraFieldId.isEmpty() ? fields[i] == replaced : fields[i].extraFieldId == replaced.extraFieldId)
            return i;
    }
    return -1;
}

std::optional<QStringList> extraFieldOptions(ExtraFieldCategory category, const QString &text)
{
    if (category != ExtraFieldCategory::select || text.isEmpty())
        return std::nullopt;
    QStringList options;
    for (const QString &piece : text.split(u','))
        options << piece.trimmed();
    return options;
}

ExtraFieldBloc::ExtraFieldBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop,
                               QObject *parent)
    : Bloc<ExtraFieldState>(QStringLiteral("ExtraFieldBloc"),
                            ExtraFieldState{.shop = shop, .extraFields = shop.extraFields}, parent)
    , m_repository(std::move(repository))
    , m_currentShop(std::move(currentShop))
{
}

int ExtraFieldBloc::add(const ExtraFieldEvent::EditExtraField &event)
{
    if (m_saves.isRunning())
        return -1;
    QList<ExtraField> fields = state().extraFields;
    int index = -1;
    if (!event.replaced) {
        fields.append(event.field);
        index = int(fields.size()) - 1;
    } else {
        index = extraFieldIndexOf(fields, *event.replaced);
        if (index >= 0)
            fields[index] = event.field;
    }
    emitState(state().copyWith(ExtraFieldStatus::loading, fields));
    add(ExtraFieldEvent::SaveChanges{});
    return index;
}

void ExtraFieldBloc::add(const ExtraFieldEvent::RemoveElement &event)
{
    if (m_saves.isRunning())
        return;
    std::optional<QList<ExtraField>> fields = withoutRow(state().extraFields, event.index);
    if (!fields)
        return;
    emitState(state().copyWith(ExtraFieldStatus::loading, std::move(*fields)));
    add(ExtraFieldEvent::SaveChanges{});
}

void ExtraFieldBloc::add(const ExtraFieldEvent::SaveChanges &)
{
    if (m_saves.isRunning())
        return;
    Shop shop = newestShopOr(m_currentShop, state().shop).copyWith({.extraFields = state().extraFields});
    run(onSave(std::move(shop)), QStringLiteral("SaveChanges"));
}

QCoro::Task<void> ExtraFieldBloc::onSave(Shop shop)
{
    SingleRun::Run saving = m_saves.start();
    try {
        const Shop answer = co_await guard(m_repository->updateShopData(shop, false));
        saving.finish();
        emitState(state().copyWith(ExtraFieldStatus::saved, answer.extraFields));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(state().copyWith(ExtraFieldStatus::error, std::nullopt, text));
    }
}

} // namespace settings
