#include "features/pos/screens/pos_program.h"

#include "bought_device_repository/api_bought_device_repository.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "part_repository/api_part_repository.h"

namespace pos {

PosBlocEnvironment &programTillEnvironment()
{
    static PosBlocEnvironment environment;
    return environment;
}

PosScreenServices programPosServices(std::shared_ptr<ExpressApiRepository> api, std::function<Shop()> shop,
                                     std::function<PosUser()> user, std::shared_ptr<DateTimePickers> pickers)
{
    PosScreenServices services;
    services.dialogs = std::make_shared<WidgetTillDialogs>(std::move(pickers));
    services.user = std::move(user);
    services.makeBloc = [api, shop](std::optional<QList<ReceiptPosition>> ownPositions) {
        PosBlocEnvironment environment = programTillEnvironment();
        environment.ownPositions = std::move(ownPositions);
        return new PosBloc(std::make_shared<ApiBoughtDeviceRepository>(api),
                           std::make_shared<ApiCashRegisterRepository>(api), std::make_shared<ApiPartRepository>(api),
                           shop ? shop() : Shop(), std::move(environment));
    };
    return services;
}

} // namespace pos
