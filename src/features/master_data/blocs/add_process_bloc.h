/*
 * State, events and holder for editing one process, with the two flags kept beside the record
 * instead of inside it. The events carry the wanted value and do not toggle, so sending the same
 * event twice gives the same flags as sending it once.
 */
#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/master_data/blocs/master_data_editor_bloc.h"
#include "features/master_data/blocs/record_editor_bloc.h"
#include "process_repository/models/process.h"

class ProcessRepository;

namespace master_data {

using AddProcessStatus = RecordEditorStatus;

struct AddProcessState {
    AddProcessStatus status = AddProcessStatus::initial;
    // Starts as none when the editor is built without a process.
    std::optional<Process> process{};
    // Seeded from the process at construction; ChangeMain sets it here without touching the
    // process's own main.
    bool main = false;
    bool important = false;
    std::optional<QString> message{};

    // Compares every field, so two states that differ only in their message are unequal.
    bool operator==(const AddProcessState &) const = default;
};

struct ChangeMain {
    bool value = false;
    bool operator==(const ChangeMain &) const = default;
};
struct ChangeImportant {
    bool value = false;
    bool operator==(const ChangeImportant &) const = default;
};
using AddProcess = AddRecord<Process>;
using EditProcess = EditRecord<Process>;
using DeleteProcess = DeleteRecord<Process>;

// The process editor. That only one process is the main one is the backend's rule; the editor never
// touches other processes.
class AddProcessBloc : public MasterDataEditorBloc<AddProcessState, Process> {
    Q_OBJECT

public:
    AddProcessBloc(std::shared_ptr<ProcessRepository> repository, std::optional<Process> process,
                   QObject *parent = nullptr);

    using MasterDataEditorBloc::add;
    void add(const ChangeMain &event);
    void add(const ChangeImportant &event);

private:
    std::shared_ptr<ProcessRepository> m_repository;
};

} // namespace master_data
