#pragma once

#include "data/Connection.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

namespace hacendo::data {

// Default, Table and Dynaset read every row when they open and move freely among them.
// ForwardOnly reads one row at a time as the walk moves on, holding only the current row: for
// a single pass from the first row to the last over a table of any size. It cannot move back,
// count its rows before the end, find a row or change one.
enum class RecordsetType { Default = 0, Table = 1, Dynaset = 2, ForwardOnly = 3 };

struct Cell;
struct RecordsetData;

// One field of the current row of a record set.
class Field final {
public:
    QVariant Value() const;
    // Text given to a number or date field is read with the regional settings ("1.664" is
    // one thousand six hundred and sixty-four); a text longer than a text field is refused.
    void SetValue(const QVariant& value);

    QString Name() const;
    FieldKind Kind() const;
    int Size() const;

    bool IsNull() const;
    QString Text() const;   // "" for null; dates as "dd/mm/yyyy"
    double Number() const;  // 0 for null
    qint64 Integer() const; // 0 for null
    QDate Date() const;     // invalid for null

private:
    friend class Recordset;
    Field(std::shared_ptr<RecordsetData> data, int index)
        : m_data(std::move(data)), m_index(index) {}
    const Cell* cell() const;
    // Shared with the record set, so a field kept past its record set still reads safely.
    std::shared_ptr<RecordsetData> m_data;
    int m_index;
};

// The rows of a table or statement with a current row, as the classic engine's record set:
// MoveFirst/MoveLast/MoveNext/MovePrevious, Eof and Bof (both true when there is no row),
// FindFirst, and AddNew/Edit/Update/Delete on a table or a "SELECT * FROM table" statement.
// The rows are read when it opens; changes are written at once to the file. A ForwardOnly
// record set reads its rows as it moves: MoveNext, Eof and Fields work as for the others,
// MoveFirst only on its first row, and RecordCount once Eof is reached.
class Recordset final {
public:
    Recordset() = default;

    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int RecordCount() const;
    // The current row's place among the rows, from 0; -1 when there is no current row.
    int AbsolutePosition() const;
    // Makes the row at that place current.
    void SetAbsolutePosition(int position);

    // Makes the first row in the record set's order that meets the criterion the current
    // row ("Apunte = 5", "codigo = ?" with the code as a parameter). When none does, NoMatch
    // is true and the current row stays where it was.
    void FindFirst(const QString& criterion, const QVariantList& params = {});
    bool NoMatch() const;

    int FieldCount() const;
    Field Fields(int index) const;
    Field Fields(const QString& name) const;

    void AddNew();
    void Edit();
    // Writes the new or edited row. On an error nothing is written and the edit stays open.
    void Update();
    void CancelUpdate();
    // Deletes the current row; MoveNext then goes on to the next one.
    void Delete();
    void Close();
    bool IsUpdatable() const;

private:
    friend class Database;
    static Recordset open(const std::shared_ptr<Connection>& connection, const QString& source,
                          RecordsetType type, const QVariantList& params);
    RecordsetData& data() const;

    std::shared_ptr<RecordsetData> m_data;
};

} // namespace hacendo::data
