#pragma once

#include "features/jobs/dialogs/job_dialog_body.h"

class CustomTextField;
class HoverPriceBox;
class QLabel;

namespace jobs {

class FindPriceBloc;

// "Preis finden": a device, then one of its errors, and the catalogue price of that error.
class FindPriceDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit FindPriceDialog(FindPriceBloc &bloc, QWidget *parent = nullptr);

private:
    void onState();

    FindPriceBloc &m_bloc;
    CustomTextField *m_deviceField = nullptr;
    CustomTextField *m_errorField = nullptr;
    QLabel *m_deviceMark = nullptr;
    QLabel *m_errorMark = nullptr;
    QLabel *m_priceCaption = nullptr;
    HoverPriceBox *m_priceBox = nullptr;
};

} // namespace jobs
