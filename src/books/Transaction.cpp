#include "books/Transaction.h"

#include "data/Database.h"

namespace hacendo::books {

Transaction::Transaction(data::Database& db) : m_db(db) {
    m_db.BeginTrans();
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    try {
        m_db.Rollback();
    } catch (const data::EngineError&) {
        // The file was closed meanwhile: closing it discarded the transaction already.
    }
}

void Transaction::commit() {
    // A commit that fails has gone back already; there is nothing left to roll back then.
    m_open = false;
    m_db.CommitTrans();
}

} // namespace hacendo::books
