/*
 * Checks that the icons and the program logo are drawn once and then read back from files kept in
 * the cache folder. Pointing XDG_CACHE_HOME at a per-test temporary directory gives each test an
 * empty picture folder. The tests check three things: a second start shows exactly what the first
 * drew; kept files that cannot be used are drawn and kept again without any change in what is
 * shown; and the pictures are still drawn when no cache folder can be made. Icons are compared as
 * lists of images rendered at the six sizes in Sizes.
 */
#include "shell/Icons.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace hacendo;
using hacendo::shell::Pictogram;

namespace {

// The pictures are kept in the user's cache folder; each test has a cache folder of its own.
class KeptPictures : public ::testing::Test {
protected:
    // cache is declared before m_previous and is constructed before the body runs, so cache.path()
    // is valid here; the previous value is saved before it is overwritten.
    KeptPictures() : m_previous(qgetenv("XDG_CACHE_HOME")) {
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    }
    // A null m_previous means the variable was unset before the test, so it is unset again rather
    // than set to an empty value; the body runs before cache is destroyed.
    ~KeptPictures() override {
        if (m_previous.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", m_previous);
    }

    static QStringList keptFiles() {
        const QDir pictures(shell::KeptPicturesFolder());
        QStringList files;
        for (const QString& f : pictures.entryList(QDir::Files))
            files.append(pictures.filePath(f));
        return files;
    }

    QTemporaryDir cache;

private:
    QByteArray m_previous;
};

const QList<int> Sizes = {16, 24, 32, 48, 64, 128};

// Converting to one format lets QImage equality compare pixels only, whatever format the pixmap
// produced; the list follows the order of Sizes, so two lists compare size by size.
QList<QImage> imagesOf(const QIcon& icon) {
    QList<QImage> images;
    for (int size : Sizes)
        images.append(
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return images;
}

TEST_F(KeptPictures, SecondStartReadsTheKeptPicturesAndShowsTheSame) {
    const QColor blue = QColor::fromRgb(0x2f6db5);
    const QList<QImage> tileFirst = imagesOf(shell::TileIcon(Pictogram::Currency, blue));
    const QList<QImage> plainFirst = imagesOf(shell::PlainIcon(Pictogram::Backup, Qt::darkGreen));
    const QList<QImage> programFirst = imagesOf(shell::ProgramIcon());
    const QImage logoFirst = shell::ProgramLogo(150).toImage();
    const QStringList kept = keptFiles();
    // Three icons kept at each of the six sizes plus one logo file gives 3 × 6 + 1 = 19 files.
    ASSERT_EQ(kept.size(), 3 * Sizes.size() + 1) << kept.join(u'\n').toStdString();
    ASSERT_TRUE(kept.first().startsWith(cache.path()));

    // Each kept file now holds a picture the drawing cannot have made: if it is read, it shows.
    for (const QString& file : kept) {
        // Every kept file must decode; pixel (0, 0) is then set to a colour the drawing cannot
        // produce, so finding it later proves the picture came from the file.
        QImage changed = shell::ReadKeptPicture(file);
        ASSERT_FALSE(changed.isNull()) << file.toStdString();
        changed.setPixel(0, 0, qRgba(1, 2, 3, 255));
        ASSERT_TRUE(shell::WriteKeptPicture(file, changed));
    }
    const QList<QImage> tileSecond = imagesOf(shell::TileIcon(Pictogram::Currency, blue));
    for (const QImage& image : tileSecond)
        EXPECT_EQ(image.pixel(0, 0), qRgba(1, 2, 3, 255));

    // Put back as first written, the second start shows exactly the first start's pictures.
    for (const QString& file : kept)
        ASSERT_TRUE(QFile::remove(file));
    // These calls draw and keep the files again and their results are discarded, so the
    // comparisons below use pictures read back from what was just written.
    imagesOf(shell::TileIcon(Pictogram::Currency, blue));
    imagesOf(shell::PlainIcon(Pictogram::Backup, Qt::darkGreen));
    imagesOf(shell::ProgramIcon());
    shell::ProgramLogo(150);
    ASSERT_EQ(keptFiles().size(), kept.size());
    EXPECT_EQ(imagesOf(shell::TileIcon(Pictogram::Currency, blue)), tileFirst);
    EXPECT_EQ(imagesOf(shell::PlainIcon(Pictogram::Backup, Qt::darkGreen)), plainFirst);
    EXPECT_EQ(imagesOf(shell::ProgramIcon()), programFirst);
    EXPECT_EQ(shell::ProgramLogo(150).toImage(), logoFirst);
}

// Only TileIcon is asked for, so exactly one file per size is kept, and every damage below is
// applied to all six.
TEST_F(KeptPictures, DamagedKeptPicturesAreDrawnAgain) {
    const QColor red = QColor::fromRgb(0xb5312f);
    const QList<QImage> first = imagesOf(shell::TileIcon(Pictogram::Search, red));
    const QStringList kept = keptFiles();
    ASSERT_EQ(kept.size(), Sizes.size());

    // Cut short, emptied, not a picture at all, a sound picture of the wrong size, a picture
    // whose pixels changed after it was kept, a header that promises a huge picture.
    const auto rewrite = [](const QString& f, const std::function<void(QByteArray&)>& change) {
        // Reads the whole file, lets change alter the bytes, then truncates and writes them back;
        // an ASSERT here returns only from this lambda.
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        change(bytes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    struct Damage {
        const char* what;
        std::function<void(const QString&)> apply;
    };
    const std::vector<Damage> damages = {
        {"cut short",
         [&](const QString& f) { rewrite(f, [](QByteArray& b) { b.chop(b.size() / 2); }); }},
        {"empty", [&](const QString& f) { rewrite(f, [](QByteArray& b) { b.clear(); }); }},
        {"not a picture",
         [&](const QString& f) {
             rewrite(f, [](QByteArray& b) { b = "\\x89PNG\\r\\n\\x1a\\n garbage"; });
         }},
        {"a pixel changed",
         [&](const QString& f) {
             // XOR with 0x40 flips one bit of a byte near the end, so the file keeps its length
             // but its content no longer matches what was kept.
             rewrite(f, [](QByteArray& b) { b[b.size() - 7] = char(b[b.size() - 7] ^ 0x40); });
         }},
        {"huge size in the header",
         [&](const QString& f) {
             rewrite(f, [](QByteArray& b) {
                 b[9] = char(0x7f);
                 b[13] = char(0x7f);
             });
         }},
        {"wrong size",
         [](const QString& f) {
             // 100 is not one of Sizes, so this is a well-formed picture of a size the icon never
             // asks for.
             QImage other(100, 100, QImage::Format_ARGB32_Premultiplied);
             other.fill(Qt::magenta);
             ASSERT_TRUE(shell::WriteKeptPicture(f, other));
         }},
        {"unreadable",
         [](const QString& f) { ASSERT_TRUE(QFile::setPermissions(f, QFileDevice::WriteOwner)); }},
    };
    for (const Damage& damage : damages) {
        for (const QString& file : kept)
            damage.apply(file);
        EXPECT_EQ(imagesOf(shell::TileIcon(Pictogram::Search, red)), first) << damage.what;
        // Read permission is restored after each damage so that the next damage can open the files
        // for reading.
        for (const QString& file : kept)
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // The pictures drawn again are kept again, sound.
    for (const QString& file : kept) {
        // After the last damage, each file must hold a square picture of one of the six sizes.
        const QImage again = shell::ReadKeptPicture(file);
        EXPECT_TRUE(Sizes.contains(again.width()) && again.width() == again.height())
            << file.toStdString();
    }
}

TEST_F(KeptPictures, NoCacheFolderStillDrawsThePictures) {
    // A cache folder that cannot be made is no reason to go without pictures.
    QFile blocker(cache.filePath(QStringLiteral("blocker")));
    // A plain file stands where the cache folder would be, so no folder can be created beneath
    // that path.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CACHE_HOME", blocker.fileName().toLocal8Bit());
    const QIcon icon = shell::TileIcon(Pictogram::Help, Qt::darkBlue);
    EXPECT_EQ(icon.availableSizes().size(), Sizes.size());
    // A value of 0 is a fully transparent black pixel; anything else at the centre shows that
    // something was drawn.
    EXPECT_FALSE(icon.pixmap(48, 48).toImage().pixel(24, 24) == 0);
}

} // namespace
