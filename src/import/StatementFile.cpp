#include "import/StatementFile.h"

#include "import/Camt053.h"
#include "import/Csv.h"
#include "import/Norma43.h"
#include "import/Ofx.h"

#include <QFile>
#include <QFileInfo>

namespace hacendo::import {

// The tests run in this order and the first match wins, so bytes that would pass two tests are
// taken as the earlier format; CSV, the loosest, is tried last.
std::optional<Format> DetectFormat(const QByteArray& bytes) {
    if (LooksLikeNorma43(bytes))
        return Format::Norma43;
    if (LooksLikeOfx(bytes))
        return Format::Ofx;
    if (LooksLikeCamt053(bytes))
        return Format::Camt053;
    if (LooksLikeCsv(bytes))
        return Format::Csv;
    return std::nullopt;
}

QByteArray ReadFileBytes(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Refuse(name, 0, QStringLiteral("no se puede abrir: %1.").arg(file.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded. The megabytes
    // shown are truncated by integer division: 100,000,000 bytes shows as 95.
    if (file.size() > MaxFileBytes)
        Refuse(name, 0,
               QStringLiteral("es demasiado grande para ser un extracto (%1 MB).")
                   .arg(file.size() / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    // A file holding only whitespace counts as empty.
    if (bytes.trimmed().isEmpty())
        Refuse(name, 0, QStringLiteral("está vacío."));
    return bytes;
}

Statement ReadStatement(const QByteArray& bytes, const QString& fileName) {
    // Checked again here because the bytes may not come from ReadFileBytes.
    if (bytes.trimmed().isEmpty())
        Refuse(fileName, 0, QStringLiteral("está vacío."));
    const std::optional<Format> format = DetectFormat(bytes);
    if (!format)
        Refuse(fileName, 0,
               QStringLiteral("no es un extracto bancario que Hacendo sepa leer "
                              "(Norma 43, OFX, camt.053 o CSV)."));
    switch (*format) {
    case Format::Norma43:
        return ReadNorma43(bytes, fileName);
    case Format::Ofx:
        return ReadOfx(bytes, fileName);
    case Format::Camt053:
        return ReadCamt053(bytes, fileName);
    case Format::Csv:
        break;
    }
    // Reached only for a CSV, since every other case returns; Refuse throws, so no Statement is
    // returned.
    Refuse(fileName, 0,
           QStringLiteral("es un CSV: hay que decir antes qué columna trae cada "
                          "dato."));
}

} // namespace hacendo::import
