#pragma once

#include <functional>
#include <type_traits>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "features/kiosk/screens/kiosk_context.h"

class CheckMarkAnimation;
class CustomTextField;
class LoadingOverlay;
class QLabel;
class QVBoxLayout;

namespace kiosk {

class KioskStepTemplate;
struct KioskState;
struct KioskStepOptions;

// One page of the kiosk's host page; redrawn by the host with every kiosk state.
class KioskStep : public QWidget {
    Q_OBJECT

public:
    KioskStep(KioskContext context, QWidget *parent = nullptr);
    virtual void refresh();
    KioskStepTemplate *frame() const { return m_frame; }

protected:
    void setFrame(KioskStepTemplate *frame);
    // Frames the step with tiles made anew from the kiosk state: one for each entry of its list
    // `entries`, each by `build`.
    template <typename Entry>
    void showTiles(KioskStepOptions options, QList<Entry> KioskState::*entries,
                   std::type_identity_t<std::function<QWidget *(const Entry &)>> build);
    KioskContext m_context;
    KioskStepTemplate *m_frame = nullptr;
};

class SelectGroup : public KioskStep {
    Q_OBJECT
public:
    // `closeHost` leaves the host page after the frame has reset the kiosk.
    SelectGroup(KioskContext context, std::function<void()> closeHost, QWidget *parent = nullptr);
};

class SelectManufacturer : public KioskStep {
    Q_OBJECT
public:
    explicit SelectManufacturer(KioskContext context, QWidget *parent = nullptr);
};

class SelectTag : public KioskStep {
    Q_OBJECT
public:
    explicit SelectTag(KioskContext context, QWidget *parent = nullptr);
    // The number of chosen tags when the step first appeared; kept while the tag levels change.
    int tagLevel() const { return m_tagLevel; }

private:
    int m_tagLevel = 0;
};

class SelectModell : public KioskStep {
    Q_OBJECT
public:
    explicit SelectModell(KioskContext context, QWidget *parent = nullptr);
};

class SelectErrors : public KioskStep {
    Q_OBJECT
public:
    explicit SelectErrors(KioskContext context, QWidget *parent = nullptr);
};

class EnterDetails : public KioskStep {
    Q_OBJECT
public:
    explicit EnterDetails(KioskContext context, QWidget *parent = nullptr);
    void refresh() override;

private:
    QWidget *buildDetails(bool forcePin, bool imeiLabel);
    void addPasswordRow(QVBoxLayout *column, bool forcePin);

    QLabel *m_errors = nullptr;
    QLabel *m_netHint = nullptr;
    CustomTextField *m_kvaFrom = nullptr;
};

class EnterCustomerDetails : public KioskStep {
    Q_OBJECT
public:
    explicit EnterCustomerDetails(KioskContext context, QWidget *parent = nullptr);

private:
    // Every required field holds text.
    bool isComplete();

    QList<CustomTextField *> m_required;
};

class Summary : public KioskStep {
    Q_OBJECT
public:
    explicit Summary(KioskContext context, QWidget *parent = nullptr);
    void refresh() override;

private:
    QCoro::Task<void> send();
    QWidget *m_tiles = nullptr;
    LoadingOverlay *m_overlay = nullptr;
};

class Submitted : public KioskStep {
    Q_OBJECT
public:
    Submitted(KioskContext context, std::function<void()> finish, QWidget *parent = nullptr);

private:
    CheckMarkAnimation *m_animation = nullptr;
};

// The three tiles of the summary (device, order, customer data), each jumping back to its step on a
// tap. `clip` cuts lines to one (two for the long texts), as the host page's panel shows them.
QList<QWidget *> kioskSummaryTiles(KioskContext context, bool clip, bool summaryPage);

} // namespace kiosk
