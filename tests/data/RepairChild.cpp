#include "data/Database.h"

#include <QFile>

// Repairs the database file named on its command line: the repair kill test runs it in a
// child process and stops it at random moments.
int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    try {
        hacendo::data::Database::RepairDatabase(QFile::decodeName(argv[1]));
    } catch (const hacendo::data::EngineError&) {
        return 1;
    }
    return 0;
}
