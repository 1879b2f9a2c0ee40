#pragma once

namespace hacendo::data {
class Database;
}

namespace hacendo::books {

// A transaction that goes back unless it is committed, so that work on several rows lands in
// the file all together or not at all, also when an error or an exception cuts it short.
// Opened inside another transaction it is a savepoint of that one: a caller can join several
// pieces of work (posting an entry and removing what it came from) into one.
class Transaction final {
public:
    explicit Transaction(data::Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    data::Database& m_db;
    bool m_open = true;
};

} // namespace hacendo::books
