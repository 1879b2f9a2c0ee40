/*
 * Takes the handheld's entries that an exchange brought into the desktop database and posts them
 * into the journal without ever posting the same row twice. ReadHandheldEntries reads the first
 * six fields of each row by position and turns the date and amount into usable values.
 * InsertHandheldEntries does its work in one transaction and one undo step. It counts the rows
 * already remembered in the posted table, skips as many matching rows, and posts the rest. It then
 * remembers those rows with their journal numbers and empties the handheld table. Only after that
 * commit does SendToDevice send the empty table to the handheld, emptying the posted table in the
 * same commit.
 */
#include "handheld/HandheldEntries.h"

#include "books/Entries.h"
#include "books/EntrySql.h"
#include "books/Transaction.h"
#include "books/Undo.h"
#include "data/Database.h"
#include "data/EngineError.h"
#include "data/Regional.h"
#include "handheld/DeviceLink.h"

#include <QHash>
#include <optional>

namespace hacendo::handheld {

using data::EngineError;

namespace {

// Fields read by position: number, date, concept, description, amount and kind; a seventh column
// in the posted table holds the journal number.
constexpr int Fields = 6;

// A row's stored values as one key, their kinds kept apart ("1" and 1 differ).
QString keyOf(const QVariantList& values) {
    QStringList parts;
    for (const QVariant& v : values) {
        if (v.isNull())
            parts.append(QStringLiteral("n"));
        else if (v.typeId() == QMetaType::LongLong)
            parts.append(u'i' + QString::number(v.toLongLong()));
        else if (v.typeId() == QMetaType::Double)
            parts.append(u'r' + QString::number(v.toDouble(), 'g', 17));
        else
            parts.append(u't' + v.toString());
    }
    // For example {1, "1", null} becomes "i1", "t1" and "n" joined by the 0x1f separator, so an
    // integer and the same digits as text give different keys.
    return parts.join(QChar(0x1f));
}

QDate dateOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString text = value.toString().trimmed();
    // Text whose first ten characters are a yyyy-mm-dd date is taken as that date, even with a
    // time after it; otherwise regional parsing is tried, and an invalid QDate results when both
    // fail.
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    if (iso.isValid())
        return iso;
    return regional::ToDate(text).value_or(QDate());
}

// The amount of a row; nothing when it is not a number or not one the program can store.
std::optional<double> amountOf(const QVariant& value) {
    std::optional<double> amount;
    // Text is parsed with the regional rules and integers or reals are taken as they are; any
    // other kind, null included, leaves no amount.
    if (value.typeId() == QMetaType::QString)
        amount = regional::ToNumber(value.toString());
    else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
        amount = value.toDouble();
    // An amount the money code cannot store is refused just like text that is not a number.
    if (amount && !money::StorableAmount(*amount))
        return std::nullopt;
    return amount;
}

void createPostedTable(data::Connection& c) {
    // Untyped fields keep each value exactly as the handheld's table held it.
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (apunte, fecha, concepto, descripcion, "
                          "importe, tipo, diario)")
               .arg(PostedTable));
    c.schemaChanged();
}

} // namespace

QList<HandheldEntry> ReadHandheldEntries(data::Database& desktopDb) {
    const auto connection = books::sql::ConnectionOf(desktopDb);
    data::Connection& c = *connection;
    // The conversion library makes the table anew through a connection of its own.
    c.schemaChanged();
    QList<HandheldEntry> entries;
    // No handheld table means nothing was brought across: an empty list, not an error.
    const data::TableInfo* table = c.tableInfo(HandheldTable);
    if (!table)
        return entries;
    // Fewer than six fields is an error, while fields beyond the sixth are ignored.
    if (table->columns.size() < size_t(Fields)) {
        throw EngineError(EngineError::ItemNotFound,
                          QStringLiteral("La tabla «%1» del archivo «%2» tiene %3 campos y "
                                         "necesita %4.")
                              .arg(HandheldTable, c.file())
                              .arg(table->columns.size())
                              .arg(Fields));
    }
    QStringList names;
    for (int i = 0; i < Fields; ++i)
        names.append(data::QuoteName(table->columns[size_t(i)].name));
    data::Statement st =
        c.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                      .arg(names.join(u", "), data::QuoteName(table->name), names.first()));
    while (st.step()) {
        HandheldEntry e;
        for (int i = 0; i < Fields; ++i)
            e.stored.append(st.value(i, data::FieldKind::Other));
        // Qt's toLongLong gives 0 for a value that is not a number, so such a row is reported as
        // entry 0.
        e.number = e.stored[0].toLongLong();
        e.date = dateOf(e.stored[1]);
        e.conceptCode = e.stored[2].toString();
        e.description = e.stored[3].toString();
        const std::optional<double> amount = amountOf(e.stored[4]);
        e.amount = amount.value_or(0);
        e.kind = e.stored[5].toString();
        // A single bad row fails the whole read, so no row of the batch reaches the journal.
        if (!amount) {
            throw EngineError(EngineError::DataTypeMismatch,
                              QStringLiteral("El apunte %1 de la PDA no tiene un importe que "
                                             "Hacendo pueda guardar («%2»): los importes llegan "
                                             "hasta 999.999.999.999,99. No se ha pasado ningún "
                                             "apunte y la PDA los conserva todos.")
                                  .arg(e.number)
                                  .arg(e.stored[4].toString()));
        }
        if (!e.date.isValid()) {
            throw EngineError(EngineError::DataTypeMismatch,
                              QStringLiteral("El apunte %1 de la PDA no tiene una fecha válida "
                                             "(«%2»).")
                                  .arg(e.number)
                                  .arg(e.stored[1].toString()));
        }
        entries.append(e);
    }
    return entries;
}

InsertOutcome InsertHandheldEntries(data::Database& desktopDb, const QString& desktopPath,
                                    const money::Currency& currency, const QString& handheldPath) {
    InsertOutcome outcome;
    {
        const auto connection = books::sql::ConnectionOf(desktopDb);
        data::Connection& c = *connection;
        books::Transaction transaction(desktopDb);
        createPostedTable(c);
        // The entries posted are one step of undo; the handheld's own tables are not part of
        // it: the handheld is emptied in a commit of its own.
        books::UndoStep step(desktopDb);

        // Rows an earlier insert posted, as many times as each was posted.
        QHash<QString, int> posted;
        {
            // Every posted row is counted, so duplicates on the handheld are matched one for one.
            data::Statement st = c.prepare(
                QStringLiteral("SELECT apunte, fecha, concepto, descripcion, importe, tipo "
                               "FROM %1")
                    .arg(PostedTable));
            while (st.step()) {
                QVariantList values;
                for (int i = 0; i < Fields; ++i)
                    values.append(st.value(i, data::FieldKind::Other));
                ++posted[keyOf(values)];
            }
        }

        QList<books::Entry> entries;
        QList<const HandheldEntry*> posting;
        const QList<HandheldEntry> rows = ReadHandheldEntries(desktopDb);
        for (const HandheldEntry& row : rows) {
            // operator[] adds a zero count for an unseen row. If the memory holds a row twice and
            // the handheld brings it three times, the first two are skipped, the count falls to 0,
            // and the third is posted.
            int& times = posted[keyOf(row.stored)];
            if (times > 0) {
                --times;
                outcome.skipped.append(row.number);
                continue;
            }
            books::Entry e;
            e.date = row.date;
            e.conceptCode = row.conceptCode;
            e.description = row.description;
            e.setAmounts(money::FromValue(row.amount, currency));
            e.kind = books::KindOfCode(row.kind);
            entries.append(e);
            // The pointer into `rows` stays valid until the end of this block, and it pairs by
            // index with outcome.posted.
            posting.append(&row);
        }
        outcome.posted = books::PostEntries(desktopDb, entries);
        // The undo label names the single entry number, or otherwise the count of entries.
        step.keep(outcome.posted.size() == 1 ? QStringLiteral("insertar el apunte %1 de la PDA")
                                                   .arg(books::NumberText(outcome.posted.front()))
                                             : QStringLiteral("insertar %1 apuntes de la PDA")
                                                   .arg(books::NumberText(outcome.posted.size())));

        data::Statement remember = c.prepare(
            QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?)").arg(PostedTable));
        for (qsizetype i = 0; i < posting.size(); ++i) {
            // The six stored values plus the new journal number fill the posted table's seven
            // columns.
            QVariantList values = posting[i]->stored;
            values.append(qlonglong(outcome.posted[i]));
            remember.reset();
            remember.bind(values);
            remember.step();
        }
        // The handheld table may have been dropped since it was read; it is emptied only when it
        // is still there.
        if (c.tableInfo(HandheldTable))
            c.exec(QStringLiteral("DELETE FROM %1").arg(data::QuoteName(HandheldTable)));
        transaction.commit();
    }

    // The handheld's table is emptied in the same commit as the memory of what was posted
    // from it: once it is empty nothing posted can come back from it, and an entry recorded on
    // it afterwards (numbered from 1 again) is never taken for one posted before.
    outcome.sendResult = SendToDevice(desktopPath, QStringLiteral("mobapun..conceptos.."),
                                      handheldPath, PostedTable);
    // A non-zero sendResult leaves the entries on the handheld and their memory in the posted
    // table, so the next insert skips them.
    return outcome;
}

} // namespace hacendo::handheld
