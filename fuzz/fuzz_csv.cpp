#include "import/Csv.h"

#include <cstddef>
#include <cstdint>

// Any bytes at all: the first look guesses a layout, and the reader either reads the file with
// it or refuses it with its message. A layout read back from text is read with as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace hacendo::import;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const CsvPreview preview = PreviewCsv(bytes);
    std::optional<CsvLayout> layouts[] = {
        preview.guess, CsvLayout::FromText(QString::fromLatin1(bytes.left(300)))};
    for (const std::optional<CsvLayout>& layout : layouts) {
        if (!layout)
            continue;
        try {
            const Statement s = ReadCsv(bytes, QStringLiteral("f"), *layout);
            for (const StatementLine& line : s.lines) {
                if (line.cents <= 0 || line.cents > MaxCents || !line.operationDate.isValid())
                    __builtin_trap();
            }
        } catch (const ReadError&) {
        }
    }
    return 0;
}
