#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What the fuzz targets share: a folder of their own for the whole run, and small helpers.
namespace hacendo::fuzz {

// A fresh folder under the run's temporary folder, made once per name and kept for the run.
QString Folder(const QString& name);

QByteArray Bytes(const QString& path);
// Writes the file whole, replacing it and any journal beside it.
void Write(const QString& path, const QByteArray& bytes);

// "ok" when SQLite finds the file sound.
QString QuickCheck(const QString& path);

// Reads the fuzzer's input piece by piece; past its end every piece is zero.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte();
    uint32_t word();
    QByteArray bytes(size_t count);
    QByteArray rest();
    bool atEnd() const { return m_at >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Stops the run: the fuzzer keeps the input that got here.
[[noreturn]] void Fault(const char* what, const QString& detail);

} // namespace hacendo::fuzz
