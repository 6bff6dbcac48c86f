// Writing files in place: what a killed write leaves is cleaned up, only our own leftovers are touched,
// and one file reached by two names is known as one.

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Writes the bytes, then reopens the file to set its modification time, because setFileTime needs
// an open file. A minutesOld of 5 puts the time 300 seconds before now, and 0 leaves it at now.
// The ASSERTs only return from this helper, not from the calling test.
void Write(const QString& path, const QByteArray& bytes, int minutesOld)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesOld),
                                 QFileDevice::FileModificationTime));
}

// A leftover is removed only if all of these hold: its name is the collection's name, a dot and
// exactly six letters or digits; its bytes start with the signature; and it is not brand new. Of
// the nine files below, only the first two meet every condition.
TEST(AtomicFile, OnlyOurOwnStaleLeftoversAreRemoved)
{
    QTemporaryDir dir;
    const QString collection = dir.filePath("books.tmk");
    const QByteArray signature = "SIG";
    const struct {
        const char* Name;
        QByteArray Bytes;
        int MinutesOld;
        bool Removed;
    } cases[] = {
        {"books.tmk.a1B2c3", "SIG and the rest", 5, true},
        {"books.tmk.Zz9Yy8", "SIG", 5, true},
        {"books.tmk.a1B2c4", "SIG", 0, false},         // a save may be running right now
        {"books.tmk.a1B2c5", "other data", 5, false},  // not a collection
        {"books.tmk.a1B2c", "SIG", 5, false},          // five characters
        {"books.tmk.a1B2c3d", "SIG", 5, false},        // seven
        {"books.tmk.a1-2c3", "SIG", 5, false},         // not a letter or digit
        {"other.tmk.a1B2c3", "SIG", 5, false},         // beside another collection
        {"books.tmk", "SIG", 5, false},                // the collection itself
    };
    for (const auto& c : cases)
        Write(dir.filePath(c.Name), c.Bytes, c.MinutesOld);
    // The return value counts the files actually removed.
    EXPECT_EQ(TAtomicFile::RemoveStaleTemporaries(collection, signature), 2);
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(c.Name)), !c.Removed) << c.Name;
}

// SameFile compares the file that is reached, not how its path is spelled. A file with the same
// content is still a different file, and a missing path never matches.
TEST(AtomicFile, SameFileSeesThroughLinksAndOtherSpellings)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.tmk");
    Write(file, "x", 0);
    Write(dir.filePath("b.tmk"), "x", 0);
    ASSERT_TRUE(QFile::link(file, dir.filePath("soft.tmk")));
    // QFile::link makes only a symbolic link, so the POSIX call makes the hard link.
    ASSERT_EQ(
        ::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath("hard.tmk")).constData()),
        0);
    EXPECT_TRUE(TAtomicFile::SameFile(file, dir.filePath("soft.tmk")));
    EXPECT_TRUE(TAtomicFile::SameFile(file, dir.filePath("hard.tmk")));
    EXPECT_TRUE(TAtomicFile::SameFile(file, dir.path() + "/./a.tmk"));
    EXPECT_FALSE(TAtomicFile::SameFile(file, dir.filePath("b.tmk")));
    EXPECT_FALSE(TAtomicFile::SameFile(file, dir.filePath("missing.tmk")));
}

// A failed write fills the error text. A successful one leaves only the target in the folder, with
// no temporary beside it.
TEST(AtomicFile, AFailedWriteSaysWhatTheSystemSaid)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(TAtomicFile::Write(dir.filePath("no-such-folder/a.tmk"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(TAtomicFile::Write(dir.filePath("a.tmk"), "x", &error));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.tmk"});
}

}  // namespace
