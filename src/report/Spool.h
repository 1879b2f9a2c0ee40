#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

namespace hacendo::report {

// The spool's file name in the spool folder; every "_$$_*.TMP" there belongs to the spool.
inline const QString SpoolFileName = QStringLiteral("_$$_TEMP.TMP");
inline const QString SpoolFilePattern = QStringLiteral("_$$_*.TMP");

// The report spool file: lines of drawing commands appended by the writer and read back page
// by page by the preview and the printer. Lines are written in UTF-8 and end in CR LF; a
// reader also takes LF-only lines and lines in the Windows Western code page.
//
// The writer keeps one buffered handle open and indexes every line as it goes, so a report of
// N pages costs O(N) to write and to list, and a reader of page k reads only page k. Whatever
// was written is on disk before any reader of this class reads, and after flush().
class Spool final {
public:
    explicit Spool(const QString& folder);
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // The folder the spool lives in; moving to another forgets what was known of this one.
    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);
    QString filePath() const;

    // Deletes every "_$$_*.TMP" file of the folder and leaves an empty spool.
    void reset();
    // Appends one line. A text cannot hold a line break: CR and LF inside it become blanks.
    void writeLine(QStringView line);
    // Sends what is buffered to the file.
    void flush();

    // The page list the preview shows: for every "#endpage" command, the number of pages
    // begun up to it. Value lines are values here as for every reader, whatever they hold.
    const QList<int>& pageList();
    // The number of pages a reader can draw: pages begun by a "#startpage" command.
    int pageCount();
    // The lines of page n (from 1): its "#startpage" command and every line up to the next
    // page's, decoded. Empty when the spool has no such page.
    QStringList pageLines(int n);
    // Every line of the spool, decoded.
    QStringList lines();

    // Changes whenever the spool starts over (emptied, another folder, changed by someone
    // else), so that a holder of the page list knows to take it anew.
    quint64 generation() const { return m_generation; }
    // True when the file could not be written since the spool last started over: what was
    // written after that is lost, and further lines are dropped until reset().
    bool failed() const { return m_failed; }
    // The error writing the file, told once; empty when none.
    QString takeError();

private:
    void forget();
    void refresh();
    void scanFrom(qint64 offset);
    void index(QByteArrayView line, qint64 offset);
    bool openForAppend();
    QByteArray readRange(qint64 from, qint64 to);

    QString m_folder;
    QFile m_out;
    QByteArray m_buffer;
    QString m_error;
    bool m_failed = false;

    // The index: bytes of the file accounted for, the command reader's state, the page list
    // and where every "#startpage" command begins.
    qint64 m_indexed = 0;
    int m_pendingValues = 0;
    bool m_tailPartial = false;
    bool m_known = false;
    QList<int> m_pageList;
    QList<qint64> m_pageStarts;
    quint64 m_generation = 0;
};

// One line of the spool as text: UTF-8 when its bytes are valid UTF-8, otherwise the Windows
// Western code page.
QString DecodeSpoolLine(QByteArrayView bytes);

// How many value lines follow a command word; -1 when the line is no command.
int CommandValueCount(QByteArrayView line);

} // namespace hacendo::report
