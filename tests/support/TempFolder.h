#pragma once

#include "books/AppState.h"
#include "data/Database.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hacendo::test {

// A fresh data folder with the program's real files, as a first start writes them.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A state opened on a fresh data folder: company 1 and the shared file, currency loaded.
class StateFixture : public ::testing::Test {
protected:
    StateFixture();
    // Adds entries straight into a table: number, date, concept, description, pesetas,
    // euros, "I" or "G".
    // Stores the company's working currency ("P" or "E") at the rate it has, as the
    // configuration window does.
    void setWorkingCurrency(const QString& letter);
    void addEntry(const QString& table, qint64 number, const QDate& date,
                  const QString& conceptCode, const QString& description, double pesetas,
                  double euros, const QString& kind);

    TempFolder folder;
    AppState state;
};

} // namespace hacendo::test
