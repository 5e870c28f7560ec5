#pragma once

#include <functional>
#include <memory>

#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/screens/pos_services.h"

class DateTimePickers;
class ExpressApiRepository;

namespace pos {

// What every till of the program is made with besides its backend: the card-terminal client, the
// receipt printer and the opener of saved receipts and exports. The program fills it at start; the
// end-to-end test puts its doubles in.
PosBlocEnvironment &programTillEnvironment();

// The till page's and the till dialog's services on the shared client: each till gets its own
// repositories, the current shop and the program's till environment.
PosScreenServices programPosServices(std::shared_ptr<ExpressApiRepository> api, std::function<Shop()> shop,
                                     std::function<PosUser()> user, std::shared_ptr<DateTimePickers> pickers);

} // namespace pos
