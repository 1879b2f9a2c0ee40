#pragma once

#include "TempFolder.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace hacendo::test {

// The handheld's path as the exchange window offers it.
inline const QString HandheldPath =
    QStringLiteral("\\Archivos de Programa\\Hacendo Mobile\\Dinerix.cdb");

// A handheld mounted in a folder of its own ($HACENDO_DEVICE points at it while the fixture
// lives), with its database at HandheldPath: the entries table "mobapun" and its copy of the
// concepts.
class Handheld {
public:
    Handheld();
    ~Handheld();
    QString folder() const { return m_folder.path(); }
    QString file() const;
    // An entry recorded on the handheld: number, date (ISO text), concept, description,
    // amount, "I" or "G".
    void record(qint64 number, const QString& date, const QString& conceptCode,
                const QString& description, double amount, const QString& kind);
    qint64 count(const QString& table) const;
    QStringList concepts() const;

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

} // namespace hacendo::test
