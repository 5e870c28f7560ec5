#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include "branch_repository/models/branch.h"
#include "branch_repository/models/geocode_result.h"
#include "core/bloc/editor_bloc.h"

class BranchRepository;

namespace branches {

enum class AddBranchStatus { initial, loading, loaded, saved, error, geocoding, geocoded, geocodeError };

struct AddBranchState {
    AddBranchStatus status = AddBranchStatus::initial;
    std::optional<Branch> branch{};
    std::optional<QString> pdfFile{}; // the chosen file's path
    std::optional<QByteArray> bytes{};
    std::optional<QByteArray> currentPdfBytes{};
    std::optional<bool> removeOldPdf{};
    std::optional<QString> message{};
    std::optional<GeocodeResult> geocodeResult{};
    std::optional<QString> geocodeMessage{};

    bool operator==(const AddBranchState &) const = default;
};

struct LoadPdf {};
// The picked file's path; none when the picker was cancelled.
struct ChangedPdf {
    std::optional<QString> file;
};
struct DeletePdf {};
struct EditBranch {
    Branch branch;
};
struct AddBranch {
    Branch branch;
};
struct GeocodeAddress {
    QString street;
    QString plz;
    QString city;
    bool operator==(const GeocodeAddress &) const = default;
};
struct DeleteBranch {
    Branch branch;
};

// The branch editor's holder: saves, deletes and geocodes one branch and manages its letterhead PDF.
class AddBranchBloc : public EditorBloc<AddBranchState, Branch> {
    Q_OBJECT

public:
    // Reads a letterhead from its download address (no authorisation).
    using Downloader = std::function<QCoro::Task<QByteArray>(QString)>;
    // Reads a picked file whole.
    using FileReader = std::function<QCoro::Task<QByteArray>(QString)>;

    AddBranchBloc(std::optional<Branch> branch, std::shared_ptr<BranchRepository> repository,
                  Downloader downloader = {}, FileReader reader = {}, QObject *parent = nullptr);

    void add(const LoadPdf &event);
    void add(const ChangedPdf &event);
    void add(const DeletePdf &event);
    void add(const EditBranch &event);
    void add(const AddBranch &event);
    void add(const GeocodeAddress &event);
    void add(const DeleteBranch &event);

Q_SIGNALS:
    // The backend confirmed the deletion; the page closes on it (a failure is an error state instead).
    void deleted();

private:
    QCoro::Task<void> onLoadPdf();
    QCoro::Task<void> onChangedPdf(QString file);
    QCoro::Task<Branch> prepareRecord(Branch branch, bool creating) override;
    AddBranchState savedState(const Branch &sent, const Branch &stored, bool created) const override;
    QCoro::Task<void> afterSaved(bool created) override;
    void recordDeleted() override;
    QCoro::Task<void> onGeocode(GeocodeAddress event);
    void emitGeocodeError(QString message);

    std::shared_ptr<BranchRepository> m_repository;
    Downloader m_downloader;
    FileReader m_reader;
};

} // namespace branches
