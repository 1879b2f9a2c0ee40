#include "import/Norma43.h"

#include <cstddef>
#include <cstdint>

// Any bytes at all: the reader either reads a statement or refuses the file with its message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const hacendo::import::Statement s =
            hacendo::import::ReadNorma43(bytes, QStringLiteral("f"));
        for (const hacendo::import::StatementLine& line : s.lines) {
            if (line.cents < 0 || line.cents > hacendo::import::MaxCents ||
                !line.operationDate.isValid())
                __builtin_trap();
        }
    } catch (const hacendo::import::ReadError&) {
    }
    return 0;
}
