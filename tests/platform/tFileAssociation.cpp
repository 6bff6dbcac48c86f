/*
 * Tests registering the collection file type with the desktop. The registration writes a desktop
 * entry under applications, a MIME package under mime/packages and, when given a picture, icons in
 * the hicolor theme sizes. The fixture points XDG_DATA_HOME at a fresh temporary folder before
 * each test and restores it afterwards, so each test starts from an empty data home. Results are
 * checked by reading the files back, with the entry split into its keys. The tests cover entry
 * content, Exec quoting, rewriting only on change, leaving other files alone, silent failure and
 * extension handling.
 */
#include "platform/FileAssociation.h"

#include "app/cProgramIcon.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ostream>

// Lets gtest show QString values as quoted text in failure messages.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const QString Type = QStringLiteral("application/x-tomekeep-book-collection");
const QString Description = QStringLiteral("Book Collection");
// A fixed past time stamped onto files, so that an unchanged file can be told from a rewritten one
// by its modification time.
const QDateTime LongAgo(QDate(2001, 1, 1), QTime(12, 0), Qt::UTC);

class FileAssociationTest : public ::testing::Test {
protected:
    // Every registration in the test writes under m_data through this variable, never into the
    // real data home.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data));
    }

    // The fault hook is cleared so that a test that makes writes fail does not leak into later
    // tests.
    void TearDown() override
    {
        TAtomicFile::SetFaultHookForTesting({});
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    }

    // Returns an empty array for a missing file, so a missing file and an empty one compare equal.
    // Tests use QFile::exists where the difference matters.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        // Parent folders are made first, so files can be planted where registration would put its
        // own.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static void SetModified(const QString& path, const QDateTime& time)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    static QDateTime Modified(const QString& path) { return QFileInfo(path).lastModified(); }

    // The keys of the desktop entry, as written (escapes not undone).
    QMap<QString, QString> Entry() const
    {
        // Lines with no '=' are skipped, which covers the group header. So are comment lines and
        // lines starting with '='. A repeated key keeps its last value, because QMap::insert
        // replaces.
        QMap<QString, QString> keys;
        for (const QByteArray& line : Read(m_entry).split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0 && !line.startsWith('#'))
                keys.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
        }
        return keys;
    }

    // Member order matters here: m_data and the paths after it are built from m_dir.
    // m_savedDataHome is read at construction, before SetUp changes the variable.
    QTemporaryDir m_dir{qEnvironmentVariable("TOMEKEEP_TEST_TMPDIR") + QStringLiteral("/assoc-XXXXXX")};
    QString m_data = m_dir.filePath(QStringLiteral("data"));
    QString m_entry = m_data + QStringLiteral("/applications/tomekeep.desktop");
    QString m_package = m_data + QStringLiteral("/mime/packages/quorvane-tomekeep.xml");
    QByteArray m_savedDataHome = qgetenv("XDG_DATA_HOME");
};

TEST_F(FileAssociationTest, FirstRegistrationDeclaresTheTypeAndTheProgramThatOpensIt)
{
    // Exec ends in %f so the desktop passes the opened file. MimeType is a list that ends in ';'.
    RegisterFileType(QStringLiteral("/opt/tomekeep/tomekeep"), QStringLiteral("tmk"), Description);

    const auto entry = Entry();
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Tomekeep"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("/opt/tomekeep/tomekeep %f"));
    EXPECT_EQ(entry.value(QStringLiteral("TryExec")), QStringLiteral("/opt/tomekeep/tomekeep"));
    EXPECT_EQ(entry.value(QStringLiteral("MimeType")), Type + u';');
    EXPECT_EQ(entry.value(QStringLiteral("Categories")), QStringLiteral("Office;"));

    const QString package = QString::fromUtf8(Read(m_package));
    EXPECT_TRUE(package.contains(QStringLiteral("<mime-type type=\"%1\">").arg(Type)))
        << package.toStdString();
    EXPECT_TRUE(package.contains(QStringLiteral("<comment>Book Collection</comment>")));
    EXPECT_TRUE(package.contains(QStringLiteral("<glob pattern=\"*.tmk\"/>")));

    // The cache tool accepting the package shows it is well formed.
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        return;
    // globs2 lines have the form weight:type:pattern, so the test looks for the type and pattern
    // that follow a colon.
    const QByteArray globs = Read(m_data + QStringLiteral("/mime/globs2"));
    EXPECT_TRUE(globs.contains((u':' + Type + QStringLiteral(":*.tmk\n")).toUtf8())) << globs.toStdString();
}

TEST_F(FileAssociationTest, TheIconTheEntryNamesIsWrittenInEveryThemeSize)
{
    RegisterFileType(QStringLiteral("/opt/tomekeep/tomekeep"), QStringLiteral("tmk"), Description,
                     ProgramIcon);
    // The icon is given by name only, so the PNGs must exist in the theme at that name.
    const QString name = Entry().value(QStringLiteral("Icon"));
    EXPECT_EQ(name, QStringLiteral("tomekeep"));
    const auto path = [&](int size) {
        return m_data + QStringLiteral("/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name);
    };
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(path(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
        // The loaded PNG may come back in a different image format, so the expected picture is
        // converted to that format before comparing.
        EXPECT_EQ(icon, ProgramIcon(size).convertToFormat(icon.format())) << size;
    }

    // A new picture replaces our icons; a file at one of their names that we did not write stays.
    Write(path(16), "made by hand");
    RegisterFileType(QStringLiteral("/opt/tomekeep/tomekeep"), QStringLiteral("tmk"), Description,
                     [](int size) {
                         QImage red(size, size, QImage::Format_ARGB32);
                         red.fill(Qt::red);
                         return red;
                     });
    // The hand-made file at the 16-pixel name survives, while the 256-pixel icon takes the new red
    // picture.
    EXPECT_EQ(Read(path(16)), "made by hand");
    EXPECT_EQ(QImage(path(256)).pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(FileAssociationTest, ExecLineQuotesTheProgramPathForTheDesktop)
{
    // What the file holds: the Exec quoting, then the backslash escape of every string value.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/tomekeep/tomekeep", "/opt/tomekeep/tomekeep %f"},
        {"/home/ann/My Books/tomekeep", R"("/home/ann/My Books/tomekeep" %f)"},
        {R"(/srv/it's "$5"/tk)", R"("/srv/it's \\"\\$5\\"/tk" %f)"},
        {R"(/srv/back\slash/tk)", R"("/srv/back\\\\slash/tk" %f)"},
        {"/srv/100%/tk", "/srv/100%%/tk %f"},
    };
    // Worked example: the path /srv/back\slash/tk gets quoted with its backslash doubled for Exec.
    // The string escape of the file then doubles each backslash again, giving four. A % needs no
    // quotes and is only doubled to %%.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        RegisterFileType(QString::fromUtf8(c.path), QStringLiteral("tmk"), Description);
        EXPECT_EQ(Entry().value(QStringLiteral("Exec")), QString::fromUtf8(c.exec));
    }
}

TEST_F(FileAssociationTest, FilesAreRewrittenOnlyWhenTheirContentChanges)
{
    RegisterFileType(QStringLiteral("/opt/a/tomekeep"), QStringLiteral(".tmk"), Description);
    const QByteArray entry = Read(m_entry);
    const QByteArray package = Read(m_package);
    ASSERT_FALSE(entry.isEmpty());
    ASSERT_FALSE(package.isEmpty());
    SetModified(m_entry, LongAgo);
    SetModified(m_package, LongAgo);
    const QString cache = m_data + QStringLiteral("/mime/mime.cache");
    // If the cache tool is absent there is no cache, and both times are invalid, which still
    // compare equal.
    const QDateTime cacheTime = Modified(cache);

    RegisterFileType(QStringLiteral("/opt/a/tomekeep"), QStringLiteral(".tmk"), Description);
    EXPECT_EQ(Modified(m_entry), LongAgo);
    EXPECT_EQ(Modified(m_package), LongAgo);
    EXPECT_EQ(Read(m_entry), entry);
    EXPECT_EQ(Modified(cache), cacheTime);  // nothing new for the cache tool either

    // Only the entry depends on the program path, so moving the program rewrites the entry but
    // leaves the package untouched.
    RegisterFileType(QStringLiteral("/opt/moved here/tomekeep"), QStringLiteral(".tmk"), Description);
    EXPECT_EQ(Entry().value(QStringLiteral("Exec")), QStringLiteral("\"/opt/moved here/tomekeep\" %f"));
    EXPECT_EQ(Modified(m_package), LongAgo);
    EXPECT_EQ(Read(m_package), package);
}

TEST_F(FileAssociationTest, OtherProgramsFilesAndAForeignEntryAtOurNameAreLeftAlone)
{
    const QString otherEntry = m_data + QStringLiteral("/applications/viewer.desktop");
    const QString otherPackage = m_data + QStringLiteral("/mime/packages/viewer.xml");
    const QByteArray viewer = "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n"
                              "MimeType=application/x-viewer;\n";
    const QByteArray viewerType = "<?xml version=\"1.0\"?>\n<mime-info "
                                  "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                  "<mime-type type=\"application/x-viewer\"><glob pattern=\"*.tmk\"/>"
                                  "</mime-type></mime-info>\n";
    // Made by hand, say to start the program through a wrapper: not ours to replace.
    const QByteArray handMade = "[Desktop Entry]\nType=Application\nName=Tomekeep\nExec=run-tomekeep %f\n";
    Write(otherEntry, viewer);
    Write(otherPackage, viewerType);
    // A file at our entry's name that registration did not write is kept as it is. The package is
    // still written.
    Write(m_entry, handMade);

    RegisterFileType(QStringLiteral("/opt/tomekeep/tomekeep"), QStringLiteral("tmk"), Description);

    EXPECT_EQ(Read(otherEntry), viewer);
    EXPECT_EQ(Read(otherPackage), viewerType);
    EXPECT_EQ(Read(m_entry), handMade);
    EXPECT_TRUE(Read(m_package).contains("*.tmk"));
    // Exactly these two entries exist, so registration made no second entry under another name.
    EXPECT_EQ(
        QDir(m_data + QStringLiteral("/applications")).entryList({QStringLiteral("*.desktop")}, QDir::Files),
        QStringList({QStringLiteral("tomekeep.desktop"), QStringLiteral("viewer.desktop")}));
}

TEST_F(FileAssociationTest, FailuresAreSilentAndKeepTheOldFiles)
{
    // The data folder cannot be made: its parent is a plain file.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    Write(blocker, "x");
    // The data home sits inside a plain file, so no folder can be made there. Registration must
    // neither throw nor disturb the file.
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/data")));
    EXPECT_NO_THROW(
        RegisterFileType(QStringLiteral("/opt/tomekeep/tomekeep"), QStringLiteral("tmk"), Description));
    EXPECT_TRUE(QFileInfo(blocker).isFile());

    // Every write fails (a full disk, a read-only folder): the registered entry stays as it was.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data));
    RegisterFileType(QStringLiteral("/opt/tomekeep/tomekeep"), QStringLiteral("tmk"), Description);
    const QByteArray entry = Read(m_entry);
    // A hook that returns false makes every atomic write fail.
    TAtomicFile::SetFaultHookForTesting([](qint64) { return false; });
    EXPECT_NO_THROW(RegisterFileType(QStringLiteral("/opt/moved/tomekeep"), QStringLiteral("tmk"),
                                     QStringLiteral("Other Collection")));
    // The old entry is kept whole, and no other entry appears.
    EXPECT_EQ(Read(m_entry), entry);
    EXPECT_EQ(
        QDir(m_data + QStringLiteral("/applications")).entryList({QStringLiteral("*.desktop")}, QDir::Files),
        QStringList(QStringLiteral("tomekeep.desktop")));
}

TEST_F(FileAssociationTest, ExtensionIsNormalizedAndAnEmptyOneRegistersNothing)
{
    const struct {
        const char* extension;
        const char* normalized;
        const char* glob;  // nullptr: no package is written
    } cases[] = {
        {"tmk", ".tmk", "*.tmk"},   {".tmk", ".tmk", "*.tmk"},
        {"..tmk", ".tmk", "*.tmk"}, {"a.b.tmk", ".b.tmk", "*.b.tmk"},
        {"", ".", nullptr},         {"tmk.", ".", nullptr},
        {"*", ".*", nullptr},       {"a/b", ".a/b", nullptr},
    };
    TAssociate associate;
    associate.SetAppKey(QStringLiteral("Tomekeep"));
    associate.SetDescription(Description);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const QString extension = QString::fromUtf8(c.extension);
        // By the cases: "a.b.tmk" becomes ".b.tmk" and "..tmk" becomes ".tmk". Text with no dot
        // gets one in front, as "tmk" becomes ".tmk", and "tmk." leaves only ".".
        EXPECT_EQ(TAssociate::NormalizeExtension(extension), QString::fromUtf8(c.normalized));
        // The package is removed before each case, so its existence afterwards reflects this
        // extension alone. ".", ".*" and ".a/b" write no package.
        QFile::remove(m_package);
        associate.RegisterExtension(extension);
        if (c.glob)
            EXPECT_TRUE(Read(m_package).contains(QByteArray("<glob pattern=\"") + c.glob + "\"/>"));
        else
            EXPECT_FALSE(QFile::exists(m_package));
    }
}

}  // namespace
