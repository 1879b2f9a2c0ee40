/*
 * Shared helpers for the fuzz targets: named folders under one temporary root for the whole run,
 * whole-file reads and writes, an SQLite quick_check done through the program's database layer, a
 * cursor over the fuzzer's input bytes, and a reporting abort.
 */
#include "FuzzFolder.h"

#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace hacendo::fuzz {

QString Folder(const QString& name) {
    // The static QTemporaryDir is made on the first call and kept until the process exits, so each
    // name maps to the same folder for the whole run; mkpath leaves an existing folder as it is.
    static QTemporaryDir root;
    const QString path = QDir(root.path()).filePath(name);
    QDir().mkpath(path);
    return path;
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty rather than failing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    // Removing the journal first means no leftover rollback journal beside the file can be applied
    // to the new bytes.
    QFile::remove(path + QStringLiteral("-journal"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fault("cannot write", path);
}

QString QuickCheck(const QString& path) {
    try {
        auto db = data::Database::OpenDatabase(path);
        // An engine error comes back as its message text, so callers only need to compare the
        // result with "ok".
        return db->OpenRecordset(QStringLiteral("PRAGMA quick_check")).Fields(0).Text();
    } catch (const data::EngineError& e) {
        return e.text();
    }
}

uint8_t Input::byte() {
    // Past the end it returns 0 and does not advance.
    return m_at < m_size ? m_data[m_at++] : 0;
}

uint32_t Input::word() {
    // Big-endian: bytes 01 02 03 04 give 0x01020304. A short input fills the low bytes with zeros.
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w = (w << 8) | byte();
    return w;
}

QByteArray Input::bytes(size_t count) {
    QByteArray out;
    // Stops at the end, so the result may be shorter than count; unlike word(), no zero padding is
    // added.
    for (size_t i = 0; i < count && !atEnd(); ++i)
        out.append(char(byte()));
    return out;
}

QByteArray Input::rest() {
    const QByteArray out(reinterpret_cast<const char*>(m_data + m_at), qsizetype(m_size - m_at));
    m_at = m_size;
    return out;
}

void Fault(const char* what, const QString& detail) {
    std::fprintf(stderr, "FALLO: %s: %s\n", what, detail.toUtf8().constData());
    // abort() makes the fuzzer treat the run as a crash and keep the input.
    std::abort();
}

} // namespace hacendo::fuzz
