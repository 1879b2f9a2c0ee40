#pragma once

#include "data/Money.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace hacendo::data {
class Recordset;
}

namespace hacendo::books {

// The two books an entry can be in: the journal ("Diario", table apuntes) and the history
// ("Historico", table hisapun). Both have the same fields in the same order.
enum class Book { Journal, History };

QString TableName(Book book); // "apuntes" or "hisapun"
QString BookName(Book book);  // "Diario" or "Historico", as the user knows them
Book OtherBook(Book book);

// Where each field of an entry sits in a row of apuntes or hisapun. Grids and record sets read
// entries by these positions; the names below are the fields' names in the files.
struct EntryField {
    static constexpr int Number = 0;       // apunte
    static constexpr int Date = 1;         // fecha
    static constexpr int Concept = 2;      // concepto
    static constexpr int Description = 3;  // nomconcep
    static constexpr int Pesetas = 4;      // importe
    static constexpr int Euros = 5;        // euro
    static constexpr int Kind = 6;         // deb_hab
    static constexpr int DocumentPath = 7; // path; missing in files of the oldest layout
    static constexpr int Count = 8;
};
inline constexpr std::array<const char*, EntryField::Count> EntryFieldNames = {
    "apunte", "fecha", "concepto", "nomconcep", "importe", "euro", "deb_hab", "path"};
QString FieldName(int position);

// Where each field sits in a row of entries as the program lists them (the entry window, the
// search, the entries of a concept): number, date, concept, description, the amount in the
// working currency and the mark.
struct EntryColumn {
    static constexpr int Number = 0;
    static constexpr int Date = 1;
    static constexpr int Concept = 2;
    static constexpr int Description = 3;
    static constexpr int Amount = 4;
    static constexpr int Kind = 5;
    static constexpr int Count = 6;
};

// Income or expense; stored as "I" or "G" in deb_hab.
enum class EntryKind { Income, Expense };
QString KindCode(EntryKind kind);
// How every sum reads the mark: "I" is income and "G" expense, in either letter case, as the
// files compare text (older and restored files carry "i" and "g" too). A row with any other
// mark is in neither sum.
std::optional<EntryKind> SummedKind(QStringView code);
std::optional<EntryKind> SummedKind(QByteArrayView code); // the mark's bytes as stored
// How an entry shown on its own reads the mark: income as the sums read it, anything else an
// expense, as the entry window has always shown it.
EntryKind KindOfCode(QStringView code);

// One entry of the journal or the history, as a plain value.
struct Entry {
    qint64 number = 0; // 0 until the entry is posted
    QDate date;
    QString conceptCode; // the concept it is classified under
    QString description; // the entry's own text, proposed from the concept's
    double pesetas = 0;  // whole pesetas
    double euros = 0;    // euros with cents
    EntryKind kind = EntryKind::Expense;
    QString documentPath; // "" when no picture is attached

    // Both amounts at once, as the money rules give them for a typed amount.
    void setAmounts(const money::Amounts& amounts);
    money::Amounts amounts() const { return {pesetas, euros}; }
    // The amount shown and summed in the working currency: pesetas for "P", euros otherwise.
    double amount(const money::Currency& currency) const;

    bool operator==(const Entry&) const = default;
};

// The entry on the current row of a record set over apuntes or hisapun ("SELECT * ...").
Entry ReadEntry(const data::Recordset& rows);
// Writes every field of the entry, its number included, into the row being added (AddNew) or
// edited (Edit); Update then stores it. Text that does not fit a field is refused there.
void WriteEntry(data::Recordset& rows, const Entry& entry);

} // namespace hacendo::books
