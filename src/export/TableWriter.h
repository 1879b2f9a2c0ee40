#pragma once

#include "export/Table.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace hacendo::exporting {

// Writes the rows of one table into one open file in one format.
class TableWriter {
public:
    virtual ~TableWriter() = default;
    // The headings; false when the file cannot be started.
    virtual bool begin(const Table& table) = 0;
    virtual bool row(const Row& row) = 0;
    // Completes the file and closes it; false when it could not be completed.
    virtual bool finish() = 0;
    const QString& error() const { return m_error; }

protected:
    QString m_error;
};

// Text separated by ';' (',' where the regional decimal separator is a point), UTF-8 with a
// byte-order mark, every line ended by CR LF.
std::unique_ptr<TableWriter> MakeCsvWriter(const QString& path);
// An OpenDocument spreadsheet of one sheet, with numeric and date cells.
std::unique_ptr<TableWriter> MakeOdsWriter(const QString& path);

// The rows of a text file collected in memory and written in large pieces.
class BufferedFile final {
public:
    explicit BufferedFile(const QString& path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    QByteArray& buffer() { return m_buffer; }
    // Writes the buffer out once it has grown past a few pages.
    bool spill() { return m_buffer.size() < (1 << 16) || flush(); }
    bool flush();
    bool close();
    QString errorString() const { return m_file.errorString(); }

private:
    QFile m_file;
    QByteArray m_buffer;
};

} // namespace hacendo::exporting
