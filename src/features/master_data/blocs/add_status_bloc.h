/*
 * State, change event and holder for editing one status. The state's field defaults double as the
 * form's starting values for a new status, so changing a default here changes what a new status
 * begins with. A single event with optional members covers every switch and selection, which lets
 * one input change without resending the others.
 */
#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/optional_change.h"
#include "features/master_data/blocs/master_data_editor_bloc.h"
#include "features/master_data/blocs/record_editor_bloc.h"
#include "status_repository/models/status.h"

class StatusRepository;

namespace master_data {

using AddStatusStatus = RecordEditorStatus;

struct AddStatusState {
    AddStatusStatus status = AddStatusStatus::initial;
    // The record being edited. The fields below are seeded from it at construction and then change
    // on their own, so the two can differ while editing.
    std::optional<Status> statusElement{};
    std::optional<QString> message{};
    StatusType type = StatusType::defaultStatus;
    bool automaticNotification = false;
    bool internal = true;
    bool external = true;
    bool clearStorage = false;
    // A copy of the referenced status, not a link to it; none means no following status is chosen.
    std::optional<Status> nextStatusElement{};
    std::optional<Status> appointmentStatusElement{};
    std::optional<quint32> color{}; // ARGB

    bool operator==(const AddStatusState &) const = default;
};

// Each value given replaces the state's; for the two references `cleared` clears them.
struct ChangeValue {
    // Optional although it is a switch: none means unchanged, which a plain false could not
    // express.
    std::optional<bool> automaticNotification{};
    std::optional<StatusType> type{};
    std::optional<quint32> color{};
    std::optional<bool> internal{};
    std::optional<bool> external{};
    std::optional<bool> clearStorage{};
    // A plain optional has one empty value and could not tell "leave as is" from "remove the
    // reference", so the two references use OptionalChange.
    OptionalChange<Status> nextStatusElement{};
    OptionalChange<Status> appointmentStatusElement{};
    bool operator==(const ChangeValue &) const = default;
};
using AddStatus = AddRecord<Status>;
using EditStatus = EditRecord<Status>;
using DeleteStatus = DeleteRecord<Status>;

// The status editor: the switches, role, colour and references live here; index, name, e-mail text
// and resubmission days stay in the form until saved.
class AddStatusBloc : public MasterDataEditorBloc<AddStatusState, Status> {
    Q_OBJECT

public:
    AddStatusBloc(std::shared_ptr<StatusRepository> repository, std::optional<Status> status,
                  QObject *parent = nullptr);

    const std::shared_ptr<StatusRepository> &repository() const { return m_repository; }

    using MasterDataEditorBloc::add;
    void add(const ChangeValue &event);

    static AddStatusState initialState(const std::optional<Status> &status);

private:
    std::shared_ptr<StatusRepository> m_repository;
};

} // namespace master_data
