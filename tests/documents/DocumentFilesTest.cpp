/*
 * Checks that IsDocumentFile accepts an existing plain file and rejects a folder, an empty or
 * blank name, a path on a missing drive, and the same file once it has been removed.
 */
#include "documents/DocumentFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hacendo::documents;

namespace {

TEST(DocumentFiles, OnlyExistingPlainFilesAreDocuments) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("recibo.jpg"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(IsDocumentFile(file));
    EXPECT_FALSE(IsDocumentFile(dir.path()));
    EXPECT_FALSE(IsDocumentFile(QString()));
    EXPECT_FALSE(IsDocumentFile(QStringLiteral("   ")));
    EXPECT_FALSE(IsDocumentFile(QStringLiteral("/no/hay/tal/unidad/recibo.jpg")));
    QFile::remove(file);
    EXPECT_FALSE(IsDocumentFile(file));
}

} // namespace
