#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

struct sqlite3_session;

namespace hacendo::data {

class Connection;

// Records every row that changes in some tables of a connection while it lives: each row's key
// with its values before and after, as SQLite's session extension keeps them. The changes can
// then be taken back or played again on the same file (ApplyChanges). Tables without a primary
// key are not recorded.
class ChangeRecorder final {
public:
    ChangeRecorder(Connection& connection, const QStringList& tables);
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    // The rows changed so far, with their values before and after; empty when none changed.
    QByteArray changes() const;

private:
    Connection& m_connection;
    sqlite3_session* m_session = nullptr;
};

// One row that recorded changes touch: its table, and its values as the changes know them
// (the values after for a row added, before for one changed or deleted; null where unknown).
struct ChangedRow {
    QString table;
    QVariantList values;
    enum Op { Added, Changed, Deleted } op = Changed;
};

// Plays recorded changes on the connection again, or takes them back (`backwards`), all or
// nothing. Every row must be as the changes left it (or found it, backwards): a row changed
// since, gone, or there already stops the work; then nothing is changed and that row is
// returned. A table of the changes the file no longer has, or has with other fields, stops it
// too. Throws EngineError when the file refuses the writes.
std::optional<ChangedRow> ApplyChanges(Connection& connection, const QByteArray& changes,
                                       bool backwards);

// The whole-number keys (the first field of the primary key) of the rows of `table`, in any
// letter case, that the changes touch, in their order.
QList<qint64> ChangedKeys(const QByteArray& changes, const QString& table);

} // namespace hacendo::data
