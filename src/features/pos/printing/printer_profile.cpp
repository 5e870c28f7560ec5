#include "features/pos/printing/printer_profile.h"

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include <QFile>

namespace pos {

namespace {

const nlohmann::ordered_json &printerProfileData()
{
    static const nlohmann::ordered_json data = [] {
        QFile file(QStringLiteral(":/printing/printer_profiles.json"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Druckerprofile konnten nicht geladen werden");
        const QByteArray bytes = file.readAll();
        return nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
    }();
    return data;
}

} // namespace

PrinterProfile loadPrinterProfile(const QString &name)
{
    const nlohmann::ordered_json &data = printerProfileData();
    const std::string key = name.toStdString();
    if (!data.contains(key) || !data.at(key).contains("codePages"))
        throw std::runtime_error("Druckerprofil \"" + key + "\" nicht gefunden");
    PrinterProfile profile;
    profile.name = QString::fromStdString(data.at(key).value("name", key));
    for (const auto &[number, codePage] : data.at(key).at("codePages").items()) {
        if (codePage == "CP1252") {
            profile.codePage1252 = std::stoi(number);
            return profile;
        }
    }
    throw std::runtime_error("Druckerprofil \"" + key + "\" ohne Code Page 1252");
}

} // namespace pos
