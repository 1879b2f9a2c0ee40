/*
 * Tests the spool file. The cases cover how it lists complete pages as lines arrive, how it tells
 * command lines from value lines and reads single pages, and which encodings and line ends it
 * writes and accepts. Further cases cover lines appended by another writer, what a reset deletes,
 * how an unwritable folder is reported and how a page cut short is drawn. Each case works in its
 * own temporary folder, either through a Spool or by writing the file directly with the helpers.
 */
#include "report/Spool.h"
#include "report/PageRenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hacendo::report;

namespace {

class SpoolFile : public ::testing::Test {
protected:
    void writeFile(const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
        // Writes the spool file behind the Spool's back, as another program would; Append adds to
        // what is already there.
        QFile file(QDir(dir.path()).filePath(SpoolFileName));
        ASSERT_TRUE(file.open(mode));
        file.write(bytes);
    }
    QByteArray readFile() {
        QFile file(QDir(dir.path()).filePath(SpoolFileName));
        // Gives an empty array when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(Spool& spool, const QStringList& lines) {
        for (const QString& line : lines)
            spool.writeLine(line);
    }

    QTemporaryDir dir;
};

QStringList Page(const QString& text) {
    // A complete page of fourteen lines whose only text is the given one, placed after #txt_l.
    return {"#startpage", "#fontname", "Arial", "#fontsize", "8",      "#fontbold", "0",
            "#y",         "100",       "#x",    "200",       "#txt_l", text,        "#endpage"};
}

QList<int> Pages(std::initializer_list<int> pages) {
    return QList<int>(pages);
}

} // namespace

TEST_F(SpoolFile, ListsTheCompletePagesAsTheyAreWritten) {
    Spool spool(dir.path());
    spool.reset();
    EXPECT_TRUE(spool.pageList().isEmpty());
    write(spool, Page("uno"));
    EXPECT_EQ(spool.pageList(), Pages({1}));
    write(spool, Page("dos"));
    write(spool, Page("tres"));
    EXPECT_EQ(spool.pageList(), Pages({1, 2, 3}));
    // A page begun and not ended is not listed, though a reader can draw it.
    write(spool, {"#startpage", "#txt_l", "cuatro"});
    // Page 4 counts in pageCount but not in pageList, which holds only pages that reached their
    // #endpage.
    EXPECT_EQ(spool.pageList(), Pages({1, 2, 3}));
    EXPECT_EQ(spool.pageCount(), 4);
}

TEST_F(SpoolFile, ValueLinesAreValuesForTheListAndForTheReader) {
    Spool spool(dir.path());
    spool.reset();
    // Texts that read like page boundaries are texts, for the list as for the reader.
    QStringList page = Page("#endpage");
    write(spool, page);
    write(spool, Page("#startpage"));
    // The line after a command is its value. Here #endpage is the font name and #startpage the
    // right-aligned text, so these lines make one page that ends at the last line.
    write(spool, {"#startpage", "#fontname", "#endpage", "#txt_r", "#startpage", "#endpage"});
    EXPECT_EQ(spool.pageList(), Pages({1, 2, 3}));
    EXPECT_EQ(spool.pageCount(), 3);
    EXPECT_EQ(spool.pageLines(1), page);
    EXPECT_EQ(spool.pageLines(2), Page("#startpage"));
    // Read again from the file, as a new reader does, the list is the same.
    Spool again(dir.path());
    EXPECT_EQ(again.pageList(), Pages({1, 2, 3}));
    // Lines that are no command where one is expected are passed over.
    write(spool, {"basura", "#startpage", "#TXT_L", "#endpage"});
    EXPECT_EQ(spool.pageCount(), 4);
    EXPECT_EQ(spool.pageList(), Pages({1, 2, 3, 4}));
}

TEST_F(SpoolFile, ReadsOnlyThePageAsked) {
    Spool spool(dir.path());
    spool.reset();
    for (const char* text : {"uno", "dos", "tres"})
        write(spool, Page(text));
    EXPECT_EQ(spool.pageLines(2), Page("dos"));
    EXPECT_EQ(spool.pageLines(3), Page("tres"));
    // Pages are numbered from 1, so page 0 and any page past the last give an empty list.
    EXPECT_TRUE(spool.pageLines(0).isEmpty());
    EXPECT_TRUE(spool.pageLines(4).isEmpty());
}

TEST_F(SpoolFile, WritesUtf8WithCrLfAndKeepsEveryTextOnOneLine) {
    Spool spool(dir.path());
    spool.reset();
    write(spool, {"Página", "", "dos\r\nlíneas\n"});
    spool.flush();
    // Each CR and each LF inside a text becomes a space, so "dos\r\nlíneas\n" is written as "dos
    // líneas " on one line. The empty text keeps its own empty line.
    EXPECT_EQ(readFile(), QByteArray("P\xC3\xA1gina\r\n\r\ndos  l\xC3\xAdneas \r\n"));
}

TEST_F(SpoolFile, ReadsLfLinesAndTheWindowsWesternCodePage) {
    // Written elsewhere: LF line ends, "Página" and "€" in the Windows Western code page.
    writeFile("#startpage\n#txt_l\nP\xE1gina 5 \x80\n#endpage\n#startpage\r\n#txt_l\r\n"
              "\xC3\xA9xito\r\n#endpage\r\n");
    Spool spool(dir.path());
    // The first page is LF-ended in the Western code page and the second is CRLF-ended in UTF-8.
    // Both are listed and read correctly from the same file.
    EXPECT_EQ(spool.pageList(), Pages({1, 2}));
    EXPECT_EQ(spool.pageLines(1),
              QStringList({"#startpage", "#txt_l", QStringLiteral("Página 5 €"), "#endpage"}));
    EXPECT_EQ(spool.pageLines(2),
              QStringList({"#startpage", "#txt_l", QStringLiteral("éxito"), "#endpage"}));
}

TEST_F(SpoolFile, FollowsLinesAppendedByAnotherWriter) {
    Spool spool(dir.path());
    spool.reset();
    write(spool, Page("uno"));
    EXPECT_EQ(spool.pageList(), Pages({1}));
    // Flushing first puts this spool's own lines on disk before the other writer appends after
    // them.
    spool.flush();
    writeFile("#startpage\r\n#endpage\r\n#startpage\r\n#endp", QIODevice::Append);
    // The appended text completes page 2 but leaves "#endp" unfinished, so page 3 is not listed
    // yet.
    EXPECT_EQ(spool.pageList(), Pages({1, 2}));
    // The unfinished last line is finished by the next line written.
    write(spool, {"age"});
    EXPECT_EQ(spool.pageList(), Pages({1, 2, 3}));
    EXPECT_EQ(spool.pageCount(), 3);
}

TEST_F(SpoolFile, ResetDeletesEverySpoolFileAndLeavesAnEmptySpool) {
    const QDir folder(dir.path());
    for (const char* name : {"_$$_TEMP.TMP", "_$$_OTRO.TMP", "_$$_x.tmp", "otro.TMP"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#startpage\r\n#endpage\r\n");
    }
    Spool spool(dir.path());
    // Before the reset, the spool lists what the file already holds.
    EXPECT_EQ(spool.pageList(), Pages({1}));
    spool.reset();
    // Names starting with _$$_ and ending in TMP in either case are deleted. _$$_TEMP.TMP is kept
    // but emptied, and otro.TMP is left alone.
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList({"_$$_TEMP.TMP", "otro.TMP"}));
    EXPECT_EQ(QFileInfo(folder.filePath("_$$_TEMP.TMP")).size(), 0);
    EXPECT_TRUE(spool.pageList().isEmpty());

    // A folder without spool files: nothing to delete, an empty spool appears.
    QTemporaryDir other;
    Spool fresh(other.path());
    fresh.reset();
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList({"_$$_TEMP.TMP"}));
}

TEST_F(SpoolFile, AFolderThatCannotBeWrittenIsToldOnceAndListsNothing) {
    Spool spool(QDir(dir.path()).filePath("no/existe"));
    spool.reset();
    write(spool, Page("uno"));
    EXPECT_TRUE(spool.failed());
    EXPECT_TRUE(spool.pageList().isEmpty());
    // takeError hands the message over once; asking again gives an empty string.
    EXPECT_FALSE(spool.takeError().isEmpty());
    EXPECT_TRUE(spool.takeError().isEmpty());
}

TEST_F(SpoolFile, ASpoolCutInsideACommandDrawsWhatCameBefore) {
    // The #line command has only two of its values, so the file ends inside it.
    writeFile("#startpage\r\n#txt_l\r\nuno\r\n#line\r\n1\r\n2\r\n");
    Spool spool(dir.path());
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const DrawnPage drawn = DrawPage(painter, Canvas{}, spool.pageLines(1), 1);
    ASSERT_EQ(drawn.texts.size(), 1);
    EXPECT_EQ(drawn.texts[0].text, "uno");
    // The text before the cut is drawn, the half-written line draws nothing, and the page is not
    // marked as ended.
    EXPECT_EQ(drawn.rectangles + drawn.lines, 0);
    EXPECT_FALSE(drawn.ended);
}
