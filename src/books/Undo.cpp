/*
 * Records each change to the books as a step in a table of the company file, and plays steps
 * backward or forward. UndoStep opens a ChangeRecorder over RecordedTables unless the connection
 * already records. keep() writes what it recorded as a new row, dropping the undone steps and
 * those older than KeptSteps. Undo and Redo both go through replay. Inside one Transaction it
 * picks the step, applies its changes in the chosen direction, checks that no entry number ends up
 * in both books, and flips the step's deshecho flag before committing.
 */
#include "books/Undo.h"

#include "books/Entries.h"
#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "data/ChangeRecorder.h"
#include "data/Database.h"
#include "data/EngineError.h"

#include <QDateTime>

namespace hacendo::books {

using data::EngineError;

namespace {

// The tables whose rows a step keeps: the entries, what the bin holds, the periodic payments
// still to post, and the imported statements with their lines and the entries they became.
const QStringList RecordedTables = {
    QStringLiteral("apuntes"),          QStringLiteral("hisapun"),
    QStringLiteral("perapun"),          QStringLiteral("papelera"),
    QStringLiteral("extractos"),        QStringLiteral("extracto_lineas"),
    QStringLiteral("extracto_apuntes"),
};

// Whether the steps table exists stands for whether any step was ever kept; without it the reads
// return nothing instead of failing.
bool hasSteps(data::Connection& c) {
    return c.tableInfo(StepsTable) != nullptr;
}

void createStepsTable(data::Connection& c) {
    if (hasSteps(c))
        return;
    // Made on the first step kept; paso, as INTEGER PRIMARY KEY, is the rowid, so lastInsertRowid
    // in keep() gives the new step's number.
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (paso INTEGER PRIMARY KEY, nombre TEXT "
                          "NOT NULL, hecho TEXT NOT NULL, deshecho INTEGER NOT NULL DEFAULT 0, "
                          "cambios BLOB NOT NULL)")
               .arg(StepsTable));
    c.schemaChanged();
}

struct Step {
    qint64 id = 0;
    QString name;
    QByteArray changes;
};

// The newest step still done (undone = false), or the step undone last.
std::optional<Step> nextStep(data::Connection& c, bool undone, bool withChanges) {
    if (!hasSteps(c))
        return std::nullopt;
    data::Statement st = c.prepare(
        QStringLiteral("SELECT paso, nombre%1 FROM %2 WHERE deshecho = ? ORDER BY paso %3 LIMIT 1")
            .arg(withChanges ? QStringLiteral(", cambios") : QString(), StepsTable,
                 undone ? QStringLiteral("ASC") : QStringLiteral("DESC")));
    // For redo the lowest-numbered undone step is the one undone last, because undo goes newest
    // first and keep() wipes undone rows. Example: with steps 5, 6 and 7 done, two undos mark 7
    // and then 6, and redo picks 6.
    st.bind({undone ? 1 : 0});
    if (!st.step())
        return std::nullopt;
    Step step;
    step.id = st.integer(0);
    step.name = st.value(1, data::FieldKind::Text).toString();
    if (withChanges) {
        const QByteArrayView bytes = st.bytes(2);
        step.changes = QByteArray(bytes.data(), bytes.size());
    }
    while (st.step()) {
    }
    return step;
}

// The row that stopped a step, as the user knows it.
QString rowText(const data::ChangedRow& row) {
    const auto number = [&](int i) { return NumberText(row.values.value(i).toLongLong()); };
    const QString table = row.table.toLower();
    if (table == TableName(Book::Journal) || table == TableName(Book::History)) {
        // A stopping row the step would add is reported as its number being held by another entry;
        // any other operation is reported as the entry having changed.
        if (row.op == data::ChangedRow::Added)
            return QStringLiteral("el número %1 lo tiene ahora otro apunte").arg(number(0));
        return QStringLiteral("el apunte %1 ha cambiado desde entonces").arg(number(0));
    }
    // The bin row's entry number is read from its third value.
    if (table == u"papelera")
        return QStringLiteral("el apunte %1 ya no está en la papelera como estaba").arg(number(2));
    if (table == u"perapun")
        return QStringLiteral("el pago %1 del apunte periódico %2 ha cambiado desde entonces")
            .arg(number(1), number(0));
    if (table.startsWith(u"extracto"))
        return QStringLiteral("lo guardado del extracto ha cambiado desde entonces");
    return QStringLiteral("la tabla «%1» ha cambiado desde entonces").arg(row.table);
}

// An entry number must not be in both books; a step played on books changed since could
// leave one there.
void checkNumbersOnce(data::Connection& c, const QByteArray& changes, const QString& refusal) {
    // Only the numbers of rows the step touched in either book are checked. The first one found in
    // both throws the refusal before replay commits, so the Transaction rolls everything back.
    const sql::EntryTable journal = sql::Describe(c, Book::Journal);
    const sql::EntryTable history = sql::Describe(c, Book::History);
    data::Statement both = c.prepare(
        QStringLiteral("SELECT 1 FROM %1 AS j JOIN %2 AS h ON h.%3 = j.%4 WHERE j.%4 = ?")
            .arg(journal.quotedName, history.quotedName, history.number(), journal.number()));
    for (const Book book : {Book::Journal, Book::History}) {
        for (const qint64 number : data::ChangedKeys(changes, TableName(book))) {
            both.reset();
            both.bind(1, qlonglong(number));
            if (both.step()) {
                throw EngineError(
                    EngineError::Other,
                    refusal.arg(QStringLiteral("el apunte %1 estaría a la vez en el Diario y en "
                                               "el Histórico")
                                    .arg(NumberText(number))));
            }
        }
    }
}

// Takes the next step back (undo) or plays it again (redo).
QString replay(data::Database& db, bool undo) {
    const auto connection = sql::ConnectionOf(db);
    data::Connection& c = *connection;
    // Opened before the step is read, so that reading, applying, checking and marking land
    // together; any throw below leaves the destructor to roll back, which is why the refusal says
    // nothing was changed.
    Transaction transaction(db);
    const std::optional<Step> step = nextStep(c, !undo, true);
    if (!step) {
        throw EngineError(EngineError::Other, undo ? QStringLiteral("No hay nada que deshacer.")
                                                   : QStringLiteral("No hay nada que rehacer."));
    }
    // The step name fills the first placeholder and a literal "%1" takes the second, so a later
    // arg() call can put the reason in.
    const QString refusal =
        (undo ? QStringLiteral("No se puede deshacer «%1»: %2. No se ha cambiado nada.")
              : QStringLiteral("No se puede rehacer «%1»: %2. No se ha cambiado nada."))
            .arg(step->name, QStringLiteral("%1"));
    // ApplyChanges returns the first row that is not as the step left it, and the whole step is
    // then refused.
    if (const std::optional<data::ChangedRow> stopped = data::ApplyChanges(c, step->changes, undo))
        throw EngineError(EngineError::Other, refusal.arg(rowText(*stopped)));
    checkNumbersOnce(c, step->changes, refusal);
    // Undo sets deshecho to 1 and redo sets it back to 0, the flag nextStep selects on.
    c.exec(QStringLiteral("UPDATE %1 SET deshecho = ? WHERE paso = ?").arg(StepsTable),
           {undo ? 1 : 0, qlonglong(step->id)});
    transaction.commit();
    return step->name;
}

} // namespace

// When the connection already records, no recorder is made; the outer UndoStep records everything
// and keep() here returns at once.
UndoStep::UndoStep(data::Database& db) : m_db(db) {
    const auto connection = sql::ConnectionOf(db);
    if (!connection->recording())
        m_recorder = std::make_unique<data::ChangeRecorder>(*connection, RecordedTables);
}

UndoStep::~UndoStep() = default;

void UndoStep::keep(const QString& name) {
    if (!m_recorder)
        return;
    const QByteArray changes = m_recorder->changes();
    // What is written from here on (the step itself) is not part of the step.
    m_recorder.reset();
    if (changes.isEmpty())
        return;
    const auto connection = sql::ConnectionOf(m_db);
    data::Connection& c = *connection;
    createStepsTable(c);
    // A new step discards every undone step, so redo only ever follows undo directly.
    c.exec(QStringLiteral("DELETE FROM %1 WHERE deshecho <> 0").arg(StepsTable));
    c.exec(
        QStringLiteral("INSERT INTO %1 (nombre, hecho, cambios) VALUES (?, ?, ?)").arg(StepsTable),
        {name, QDateTime::currentDateTime().toString(Qt::ISODate), changes});
    const qint64 id = c.lastInsertRowid();
    // Example: with KeptSteps at 100, inserting step 250 deletes steps up to 150, leaving steps
    // 151 to 250.
    c.exec(QStringLiteral("DELETE FROM %1 WHERE paso <= ?").arg(StepsTable),
           {qlonglong(id - KeptSteps)});
}

QString StepToUndo(data::Database& db) {
    const auto connection = sql::ConnectionOf(db);
    const std::optional<Step> step = nextStep(*connection, false, false);
    return step ? step->name : QString();
}

QString StepToRedo(data::Database& db) {
    const auto connection = sql::ConnectionOf(db);
    const std::optional<Step> step = nextStep(*connection, true, false);
    return step ? step->name : QString();
}

QString Undo(data::Database& db) {
    return replay(db, true);
}

QString Redo(data::Database& db) {
    return replay(db, false);
}

} // namespace hacendo::books
