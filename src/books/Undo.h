#pragma once

#include <QString>
#include <memory>

namespace hacendo::data {
class ChangeRecorder;
class Database;
} // namespace hacendo::data

// Undo and redo of the changes to the books. Every change the user makes to the entries
// (posting, changing, deleting, posting a periodic payment, moving entries between journal and
// history, deleting a year of history, importing a statement, the handheld's entries, putting
// entries back from the bin) is kept as one step in the company file, in the same transaction
// as the change: each row it touched, as it was before and after. Undo takes the newest step
// back and redo plays it again, each in one transaction, only while those rows are still as
// the step left them.
namespace hacendo::books {

// How many steps the file keeps; older ones are forgotten.
inline constexpr int KeptSteps = 100;

// The table of the steps.
inline const QString StepsTable = QStringLiteral("deshacer_pasos");

// Records one step while it lives. It is made after the change's transaction has begun and
// before anything is written; keep() then stores the step in that transaction. Made while
// another step records on the same file, it joins that one: work made of smaller pieces (an
// import posting its entries) is one step.
class UndoStep final {
public:
    explicit UndoStep(data::Database& db);
    ~UndoStep();
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    // Stores what changed since as a step named `name` ("borrar el apunte 1.234"). The steps
    // undone before can no longer be redone and are forgotten. Nothing is stored when nothing
    // changed or when this step joined another.
    void keep(const QString& name);

private:
    data::Database& m_db;
    std::unique_ptr<data::ChangeRecorder> m_recorder; // null when joined to another step
};

// The name of the step that Undo would take back, or that Redo would play again; "" when
// there is none.
QString StepToUndo(data::Database& db);
QString StepToRedo(data::Database& db);

// Takes back the newest step still done, in one transaction, and returns its name. When there
// is none, or the rows it changed have changed since (another change not undone, an entry
// taking its number), it throws data::EngineError with a Spanish text and changes nothing.
QString Undo(data::Database& db);
// Plays again the step undone last, in the same way.
QString Redo(data::Database& db);

} // namespace hacendo::books
