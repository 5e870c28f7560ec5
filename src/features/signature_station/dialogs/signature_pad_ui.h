#pragma once

#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QWidget>

#include "shop_repository/models/shop.h"
#include "signature_repository/models/job_to_sign.h"

class QBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class SignaturePad;
namespace store {
class StoreBloc;
}

namespace signature_station {

class SignatureBloc;
struct SignatureDeclaration;

// The page on which the customer signs a request: the declaration worded after the request's type
// with the shop's notices, and the pad with "Abbrechen", "Feld leeren" and "Bestätigen".
//
// On the station (with its holder) the buttons send the request's answer or its cancel to the holder;
// without a holder it is the body of the local dialog and reports `confirmed` or `dismissed`. Side by
// side when wider than 1000, else one above the other and scrolling as a whole.
class SignaturePadUi : public QWidget {
    Q_OBJECT

public:
    SignaturePadUi(JobToSign request, SignatureBloc *bloc, std::optional<Shop> shop, QWidget *parent = nullptr);

    const JobToSign &request() const { return m_request; }
    SignaturePad *pad() const { return m_pad; }
    bool isWide() const { return m_wide; }

Q_SIGNALS:
    // Dialog mode only: the drawn signature as PNG bytes; never sent for an empty pad.
    void confirmed(const QByteArray &png);
    void dismissed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildDeclaration(const SignatureDeclaration &declaration);
    void buildPadColumn(QWidget *inner);
    void arrange();
    void confirm();
    void cancel();

    JobToSign m_request;
    SignatureBloc *m_bloc;
    SignaturePad *m_pad = nullptr;
    QScrollArea *m_page = nullptr;
    QBoxLayout *m_columns = nullptr;
    QScrollArea *m_textScroll = nullptr;
    QWidget *m_text = nullptr;
    QWidget *m_padColumn = nullptr;
    QBoxLayout *m_buttons = nullptr;
    QScrollArea *m_buttonScroll = nullptr;
    bool m_wide = false;
    bool m_arranged = false;
};

// The customer signs on this workstation: the PNG bytes of the signature, or none when the dialog was
// cancelled or dismissed. Confirming an empty pad does nothing.
QCoro::Task<std::optional<QByteArray>> showSignatureUiDialog(QWidget *context, JobToSign request,
                                                             store::StoreBloc *store = nullptr);

} // namespace signature_station
