#include "data/Database.h"

#include <QFile>
#include <csignal>
#include <cstring>

// Repairs the database file named on its command line: the repair kill test runs it in a
// child process and stops it at random moments. With "--pause" first it stops itself before
// it begins, so that the test starts the clock when the repair does, not when the program
// loads.
int main(int argc, char** argv) {
    int first = 1;
    if (argc == 3 && std::strcmp(argv[1], "--pause") == 0) {
        std::raise(SIGSTOP);
        first = 2;
    }
    if (argc != first + 1)
        return 2;
    try {
        hacendo::data::Database::RepairDatabase(QFile::decodeName(argv[first]));
    } catch (const hacendo::data::EngineError&) {
        return 1;
    }
    return 0;
}
