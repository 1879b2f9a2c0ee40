#include "shell/Icons.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace hacendo;
using hacendo::shell::Pictogram;

namespace {

// The pictures are kept in the user's cache folder; each test has a cache folder of its own.
class KeptPictures : public ::testing::Test {
protected:
    KeptPictures() : m_previous(qgetenv("XDG_CACHE_HOME")) {
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    }
    ~KeptPictures() override {
        if (m_previous.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", m_previous);
    }

    QStringList keptFiles() const {
        QStringList files;
        for (const QString& dir : QDir(cache.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir pictures(QDir(cache.path()).filePath(dir + QStringLiteral("/pictures")));
            for (const QString& f : pictures.entryList(QDir::Files))
                files.append(pictures.filePath(f));
        }
        return files;
    }

    QTemporaryDir cache;

private:
    QByteArray m_previous;
};

const QList<int> Sizes = {16, 24, 32, 48, 64, 128};

QList<QImage> imagesOf(const QIcon& icon) {
    QList<QImage> images;
    for (int size : Sizes)
        images.append(icon.pixmap(size, size).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied));
    return images;
}

TEST_F(KeptPictures, SecondStartReadsTheKeptPicturesAndShowsTheSame) {
    const QColor blue = QColor::fromRgb(0x2f6db5);
    const QList<QImage> tileFirst = imagesOf(shell::TileIcon(Pictogram::Currency, blue));
    const QList<QImage> plainFirst = imagesOf(shell::PlainIcon(Pictogram::Backup, Qt::darkGreen));
    const QList<QImage> programFirst = imagesOf(shell::ProgramIcon());
    const QImage logoFirst = shell::ProgramLogo(150).toImage();
    const QStringList kept = keptFiles();
    ASSERT_EQ(kept.size(), 3 * Sizes.size() + 1) << kept.join(u'\n').toStdString();

    // Each kept file now holds a picture the drawing cannot have made: if it is read, it shows.
    for (const QString& file : kept) {
        const QImage read(file);
        ASSERT_FALSE(read.isNull()) << file.toStdString();
        QImage changed = read.convertToFormat(QImage::Format_ARGB32);
        changed.setPixel(0, 0, qRgba(1, 2, 3, 255));
        ASSERT_TRUE(changed.save(file, "png"));
    }
    const QList<QImage> tileSecond = imagesOf(shell::TileIcon(Pictogram::Currency, blue));
    for (const QImage& image : tileSecond)
        EXPECT_EQ(image.pixel(0, 0), qRgba(1, 2, 3, 255));

    // Put back as first written, the second start shows exactly the first start's pictures.
    for (const QString& file : kept)
        ASSERT_TRUE(QFile::remove(file));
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

TEST_F(KeptPictures, DamagedKeptPicturesAreDrawnAgain) {
    const QColor red = QColor::fromRgb(0xb5312f);
    const QList<QImage> first = imagesOf(shell::TileIcon(Pictogram::Search, red));
    const QStringList kept = keptFiles();
    ASSERT_EQ(kept.size(), Sizes.size());

    // Cut short, emptied, not a picture at all, and a sound picture of the wrong size.
    struct Damage {
        const char* what;
        std::function<void(const QString&)> apply;
    };
    const std::vector<Damage> damages = {
        {"cut short",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.resize(file.size() / 2));
         }},
        {"empty",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         }},
        {"not a picture",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("\x89PNG\r\n\x1a\n garbage");
         }},
        {"wrong size",
         [](const QString& f) {
             QImage big(300, 300, QImage::Format_ARGB32);
             big.fill(Qt::magenta);
             ASSERT_TRUE(big.save(f, "png"));
         }},
        {"unreadable",
         [](const QString& f) {
             ASSERT_TRUE(QFile::setPermissions(f, QFileDevice::WriteOwner));
         }},
    };
    for (const Damage& damage : damages) {
        for (const QString& file : kept)
            damage.apply(file);
        EXPECT_EQ(imagesOf(shell::TileIcon(Pictogram::Search, red)), first) << damage.what;
        for (const QString& file : kept)
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // The pictures drawn again are kept again, sound.
    for (const QString& file : kept) {
        const QImage again(file);
        EXPECT_TRUE(Sizes.contains(again.width()) && again.width() == again.height())
            << file.toStdString();
    }
}

TEST_F(KeptPictures, NoCacheFolderStillDrawsThePictures) {
    // A cache folder that cannot be made is no reason to go without pictures.
    QFile blocker(cache.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CACHE_HOME", blocker.fileName().toLocal8Bit());
    const QIcon icon = shell::TileIcon(Pictogram::Help, Qt::darkBlue);
    EXPECT_EQ(icon.availableSizes().size(), Sizes.size());
    EXPECT_FALSE(icon.pixmap(48, 48).toImage().pixel(24, 24) == 0);
}

} // namespace
