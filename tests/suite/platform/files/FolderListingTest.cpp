/*
 * Tests how IXPFiles lists folders, in flat and recursive form. GetAllDirectories returns the
 * folder records and fills the caller's file list by reference. GetAllFilesX returns only file
 * records. Each record is '*'-separated: name, path, icon index, attribute number, size in
 * kilobytes, UTC modification time and, for files only, a type description. xGetAllFiles walks a
 * tree breadth first and returns full paths after a leading empty element, and can also report the
 * folders it visited. Listings spin the event loop, so a listing started or an object deleted from
 * an event handler stops the running listing.
 */
#include "FilesFixture.h"

#include "platform/windowsystem/Window.h"

#include <zeltwerk2010/ImageList.h>
#include <zeltwerk2010/clsDragDrop.h>

#include <QWidget>

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr qint64 ClassesRoot = 2147483648LL;

// Marks an entry the way a file server keeps DOS attributes ("0x16": folder, system, hidden).
void storeDosAttributes(const QString& path, const char* bits)
{
    // The stored value must end with a NUL byte, so one is appended and counted in the size given
    // to setxattr.
    const QByteArray value = QByteArray(bits) + '\0';
    // When the temporary folder's file system refuses user attributes, the test fails here and
    // says why, rather than failing later with wrong attribute numbers.
    ASSERT_EQ(::setxattr(QFile::encodeName(path).constData(), "user.DOSATTRIB", value.constData(), size_t(value.size()), 0), 0)
        << "the temporary folder's file system keeps no user attributes";
}

// The record fields after the path, as the listing must show them.
QString expectedTail(const QString& path, int attributes)
{
    const QFileInfo info(path);
    // Only the low 32 bits of the size count. Sizes are doubled and 1024 is added before dividing
    // by 2048, which rounds at half a kilobyte: 1536 bytes gives (3072 + 1024) / 2048 = 2, and 511
    // gives 2046 / 2048 = 0.
    const quint32 low = quint32(quint64(info.size()));
    const quint64 kilobytes = (quint64(low) * 2 + 1024) / 2048; // half a kilobyte rounds up
    return QStringLiteral("*%1*%2 KB*%3")
        .arg(attributes)
        .arg(kilobytes)
        .arg(info.lastModified().toUTC().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
}

QStringList fieldsOf(const QString& record)
{
    // Splitting on '*' only works because names containing '*' are never listed as records.
    return record.split(QLatin1Char('*'));
}

using ListingTest = FilesFixture;

TEST_F(ListingTest, FoldersAndFilesSortedWithRecordsAndTypeDescriptions)
{
    makeFolder(QStringLiteral("b"));
    makeFolder(QStringLiteral("A"));
    makeFile(QStringLiteral("z.txt"), QByteArray(100, 'z'));
    makeFile(QStringLiteral("a.TXT"), QByteArray(1536, 'a'));
    makeFile(QStringLiteral("q.zqx9"), "q");
    // The file type is looked up through two registry steps: the extension key names a class, and
    // that class key holds the description.
    ixp.SetStringValue(ClassesRoot, QStringLiteral(".txt"), QString(), QStringLiteral("txtfile"));
    ixp.SetStringValue(ClassesRoot, QStringLiteral("txtfile"), QString(), QStringLiteral("Documento di testo"));

    QStringList files;
    // The third argument asks for hidden system folders. The fourth asks for files to be collected
    // into the list.
    const QStringList folders = ixp.GetAllDirectories(root(), files, false, true);

    ASSERT_EQ(folders.size(), 2);
    const QString folderIcon = fieldsOf(folders[0])[2];
    // Folder paths end with '/', folders have no type field, and a folder has attribute 16.
    EXPECT_EQ(folders[0], QStringLiteral("A*") + root() + QStringLiteral("A/*") + folderIcon + expectedTail(root() + "A", 16));
    EXPECT_EQ(folders[1], QStringLiteral("b*") + root() + QStringLiteral("b/*") + folderIcon + expectedTail(root() + "b", 16));

    ASSERT_EQ(files.size(), 3);
    const QString textIcon = fieldsOf(files[0])[2];
    // Records are sorted without regard to case, so "a.TXT" comes first. The ".txt" type is still
    // found for the upper-case extension.
    EXPECT_EQ(files[0], QStringLiteral("a.TXT*") + root() + QStringLiteral("a.TXT*") + textIcon
                            + expectedTail(root() + "a.TXT", 32) + QStringLiteral("*Documento di testo"));
    EXPECT_EQ(fieldsOf(files[0])[4], QStringLiteral("2 KB"));
    // An extension with no registry entry is described as its upper-case form followed by " File".
    EXPECT_EQ(files[1], QStringLiteral("q.zqx9*") + root() + QStringLiteral("q.zqx9*") + fieldsOf(files[1])[2]
                            + expectedTail(root() + "q.zqx9", 32) + QStringLiteral("*ZQX9 File"));
    EXPECT_EQ(files[2], QStringLiteral("z.txt*") + root() + QStringLiteral("z.txt*") + textIcon
                            + expectedTail(root() + "z.txt", 32) + QStringLiteral("*Documento di testo"));
    EXPECT_EQ(fieldsOf(files[2])[4], QStringLiteral("0 KB"));
    // Folders and text files must get different icons.
    EXPECT_NE(folderIcon, textIcon);

    EXPECT_EQ(ixp.GetAllFilesX(root()), files);
    // The same records come back whether or not the folder argument ends in '/'.
    EXPECT_EQ(ixp.GetAllFilesX(root().chopped(1)), files); // the separator is added when missing
}

// Every icon index names an image of the list GetCurrentSystemHlml gives, and
// a client draws it through the library's own members (a drag image here).
TEST_F(ListingTest, IconIndicesNameImagesOfTheListAClientCanDrawFrom)
{
    makeFolder(QStringLiteral("sub"));
    makeFile(QStringLiteral("a.txt"), "a");
    makeFile(QStringLiteral("b.zqx9"), "b");
    QStringList files;
    const QStringList folders = ixp.GetAllDirectories(root(), files, false, true);
    ASSERT_EQ(folders.size(), 1);
    ASSERT_EQ(files.size(), 2);
    const qintptr list = ixp.GetCurrentSystemHlml();
    // Each kind of record, including drives, carries an index into the one image list, and every
    // image there is 16×16.
    for (const QString& record : folders + files + ixp.GetAllDrives().split(QLatin1Char('|'))) {
        SCOPED_TRACE(record.toStdString());
        bool number = false;
        const int index = fieldsOf(record)[2].toInt(&number);
        ASSERT_TRUE(number);
        EXPECT_EQ(zw::ImageList::image(list, index).size(), QSize(16, 16));
    }
    const int folderIcon = fieldsOf(folders[0])[2].toInt();
    const QImage folderImage = zw::ImageList::image(list, folderIcon);
    bool drawn = false;
    // The scan checks that the folder icon has at least one pixel that is not fully transparent.
    for (int y = 0; y < folderImage.height(); ++y)
        for (int x = 0; x < folderImage.width(); ++x)
            drawn = drawn || qAlpha(folderImage.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn) << "the folder icon has no pixels";

    clsDragDrop drag;
    // The drag draws from the same list handle, so an index from the listing picks the image it
    // shows.
    drag.sethImagelist(list);
    drag.StartDrag(folderIcon);
    drag.DragDrop();
    const QWidget* shown = zw::win::dragImageWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->size(), QSize(16, 16));
    drag.CompleteDrag();
}

// Half a kilobyte rounds up; thousands are grouped as the user's locale groups them.
TEST_F(ListingTest, SizesRoundToWholeKilobytes)
{
    struct Case {
        int bytes;
        const char* inC;
        const char* inItalian;
    };
    // The cases sit on both sides of the half-kilobyte mark: 511 bytes gives 0 KB, and 512 gives 1
    // KB. The last case checks grouping of thousands by locale: 1234 KB shows as "1,234 KB" in C
    // and "1.234 KB" in Italian.
    const Case cases[] = {{0, "0 KB", "0 KB"},       {100, "0 KB", "0 KB"},   {511, "0 KB", "0 KB"},
                          {512, "1 KB", "1 KB"},     {1535, "1 KB", "1 KB"},  {1536, "2 KB", "2 KB"},
                          {1024 * 1234, "1,234 KB", "1.234 KB"}};
    for (const Case& c : cases)
        makeFile(QStringLiteral("f%1").arg(c.bytes), QByteArray(c.bytes, 'x'));
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Italian, QLocale::Italy)}) {
        QLocale::setDefault(locale);
        const QStringList records = ixp.GetAllFilesX(root());
        ASSERT_EQ(records.size(), qsizetype(std::size(cases)));
        for (const QString& record : records) {
            const QStringList fields = fieldsOf(record);
            // Each file is named "f" followed by its size, so the size can be read back from the
            // name.
            const int bytes = fields[0].mid(1).toInt();
            const auto expected = std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) { return c.bytes == bytes; });
            ASSERT_NE(expected, std::end(cases));
            EXPECT_EQ(fields[4], QLatin1String(locale == QLocale::c() ? expected->inC : expected->inItalian)) << bytes;
        }
    }
    // The default locale is shared by every test that runs after this one, so it is reset.
    QLocale::setDefault(QLocale::system());
}

TEST_F(ListingTest, HiddenFoldersAndAttributeRules)
{
    makeFolder(QStringLiteral(".dotted"));            // 18: never listed
    // Folders whose stored bits mark them hidden and system appear only when hidden folders are
    // asked for. Folders that are only hidden, by stored bits or by a leading dot, never appear.
    storeDosAttributes(makeFolder(QStringLiteral("sys")), "0x16");      // 22: only with hidden folders shown
    storeDosAttributes(makeFolder(QStringLiteral("archived")), "0x30"); // 48
    const QString readOnly = makeFolder(QStringLiteral("locked"));      // 17
    // A folder without write bits is read-only, so it gets 16 + 1 = 17.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    storeDosAttributes(makeFolder(QStringLiteral("hiddenOnly")), "0x12"); // 18 by the stored bits
    // A dotted file still counts as a file and gets 32 + 2 = 34.
    makeFile(QStringLiteral(".profile"), "x");         // 34: a file all the same

    auto attributesByName = [](const QStringList& records) {
        QStringList shown;
        for (const QString& record : records)
            shown.append(fieldsOf(record)[0] + QLatin1Char('=') + fieldsOf(record)[3]);
        return shown;
    };
    QStringList files;
    EXPECT_EQ(attributesByName(ixp.GetAllDirectories(root(), files, false, true)),
              (QStringList{QStringLiteral("archived=48"), QStringLiteral("locked=17")}));
    EXPECT_EQ(attributesByName(files), QStringList{QStringLiteral(".profile=34")});
    // With the fourth argument false, the file list comes back empty instead of keeping the
    // previous result.
    EXPECT_EQ(attributesByName(ixp.GetAllDirectories(root(), files, true, false)),
              (QStringList{QStringLiteral("archived=48"), QStringLiteral("locked=17"), QStringLiteral("sys=22")}));
    EXPECT_TRUE(files.isEmpty());
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
}

TEST_F(ListingTest, FoldersWithDotsAreListedWithoutFiles)
{
    makeFolder(QStringLiteral("v1.2"));
    makeFile(QStringLiteral("README"), "r");
    // The list starts with a stale entry to show that a call with the default arguments clears it
    // and fills no files.
    QStringList files{QStringLiteral("stale")};
    const QStringList folders = ixp.GetAllDirectories(root(), files);
    ASSERT_EQ(folders.size(), 1);
    EXPECT_TRUE(folders[0].startsWith(QStringLiteral("v1.2*")));
    EXPECT_TRUE(files.isEmpty());
}

TEST_F(ListingTest, MissingOrUnnamedFolderGivesEmptyLists)
{
    // A missing folder and an empty name give the same empty results, and the files list passed in
    // is cleared each time.
    for (const QString& folder : {root() + QStringLiteral("missing/"), QString()}) {
        QStringList files{QStringLiteral("stale")};
        EXPECT_TRUE(ixp.GetAllDirectories(folder, files, true, true).isEmpty());
        EXPECT_TRUE(files.isEmpty());
        EXPECT_TRUE(ixp.GetAllFilesX(folder).isEmpty());
    }
}

TEST_F(ListingTest, HostileNamesAreListedOrSkippedWithoutBreakingOtherRecords)
{
    // Each of these names fits in a '*'-separated record, and the last one reaches the full 255
    // bytes.
    const QStringList listed{
        QStringLiteral("pipe|name"),
        QStringLiteral("quote\"s 'and' more"),
        QStringLiteral("new\nline"),
        QStringLiteral("ελληνικά.txt"),
        QString(251, QLatin1Char('n')) + QStringLiteral(".txt"), // 255 bytes
    };
    for (const QString& name : listed)
        makeFile(name, "x");
    // Names that contain '*' would split a record in the wrong place, so GetAllFilesX leaves them
    // out.
    makeFile(QStringLiteral("star*name"), "x");
    makeFolder(QStringLiteral("star*folder"));
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(root() + QStringLiteral("dangling")).constData()), 0);
    // Qt cannot name this file to remove it with the folder, so it goes first.
    struct InvalidName {
        QByteArray path;
        ~InvalidName() { ::unlink(path.constData()); }
    } invalid{QFile::encodeName(root()) + "bad\xff\xfe.bin"};
    ASSERT_EQ(::close(::creat(invalid.path.constData(), 0644)), 0);

    const QStringList records = ixp.GetAllFilesX(root());
    QStringList names;
    for (const QString& record : records) {
        const QStringList fields = fieldsOf(record);
        // Every record that is listed has all seven fields, and its path is the folder plus its
        // name.
        ASSERT_EQ(fields.size(), 7) << record.toStdString();
        EXPECT_EQ(fields[1], root() + fields[0]);
        EXPECT_TRUE(QFileInfo::exists(fields[1]));
        names.append(fields[0]);
    }
    QStringList expected = listed;
    expected.sort(Qt::CaseInsensitive);
    names.sort(Qt::CaseInsensitive);
    // The result must hold exactly the listed names; the '*' name, the dangling link and the
    // undecodable name are all left out.
    EXPECT_EQ(names, expected);

    QStringList folders;
    const QStringList all = ixp.xGetAllFiles(root(), &folders).toStringList();
    // The recursive walk returns bare paths with no separators, so it keeps "star*name". It still
    // leaves out the dangling link and the undecodable file.
    EXPECT_EQ(all.size(), listed.size() + 2); // the empty element and "star*name"
    EXPECT_TRUE(all.contains(root() + QStringLiteral("star*name")));
    EXPECT_TRUE(folders.contains(root() + QStringLiteral("star*folder/")));
}

using RecursiveListingTest = FilesFixture;

TEST_F(RecursiveListingTest, BreadthFirstWithVisitedFolders)
{
    makeFile(QStringLiteral("top.txt"));
    makeFile(QStringLiteral("one/a.txt"));
    makeFile(QStringLiteral("one/deep/b.txt"));
    makeFile(QStringLiteral(".hidden/c.txt"));

    QStringList folders;
    QStringList files = ixp.xGetAllFiles(root(), &folders).toStringList();
    ASSERT_FALSE(files.isEmpty());
    // The first element is always empty, even for a folder with no files.
    EXPECT_TRUE(files.takeFirst().isEmpty());
    EXPECT_EQ(files.indexOf(root() + "top.txt"), 0);
    // The walk is breadth first, so the top folder's file comes first and the deepest file comes
    // last, at index 3. Folders on the same level may come in any order, so the rest is compared
    // as a set.
    EXPECT_EQ(files.indexOf(root() + "one/deep/b.txt"), 3);
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()),
              (QSet<QString>{root() + "top.txt", root() + "one/a.txt", root() + ".hidden/c.txt", root() + "one/deep/b.txt"}));
    ASSERT_EQ(folders.size(), 4);
    EXPECT_EQ(folders[0], root());
    EXPECT_EQ(folders[3], root() + "one/deep/");

    // Without hidden (2) and folder (16) bits in the mask: the plain files of the top folder.
    makeFile(QStringLiteral(".dotfile"));
    // Mask 33 has no folder bit, so nothing below the top folder is visited, and no hidden bit, so
    // ".dotfile" is dropped.
    EXPECT_EQ(ixp.xGetAllFiles(root().chopped(1), nullptr, 1 | 32).toStringList(),
              (QStringList{QString(), root() + "top.txt"}));
    // A system mark stored by a file server needs the system bit (4) in the mask.
    storeDosAttributes(makeFile(QStringLiteral("sys.txt")), "0x24");
    // Mask 55 is 1 | 2 | 4 | 16 | 32. Taking out 4 leaves 51, which hides the file marked system
    // with 0x24 but still recurses into "one".
    const QStringList withoutSystem = ixp.xGetAllFiles(root(), nullptr, 55 & ~4).toStringList();
    EXPECT_FALSE(withoutSystem.contains(root() + "sys.txt"));
    EXPECT_TRUE(withoutSystem.contains(root() + "one/a.txt"));
}

TEST_F(RecursiveListingTest, MissingFolderAndDefaultExtension)
{
    QStringList folders{QStringLiteral("stale")};
    // A missing folder, a path to a file and an empty name each give only the leading empty
    // element, and the folders list is cleared.
    EXPECT_EQ(ixp.xGetAllFiles(root() + QStringLiteral("missing"), &folders), QVariant(QStringList{QString()}));
    EXPECT_EQ(ixp.xGetAllFiles(makeFile(QStringLiteral("plain"))), QVariant(QStringList{QString()}));
    EXPECT_EQ(ixp.xGetAllFiles(QString()), QVariant(QStringList{QString()}));
    EXPECT_TRUE(folders.isEmpty());

    makeFile(QStringLiteral("x.JPG"));
    makeFile(QStringLiteral("y.jpeg"));
    makeFile(QStringLiteral("sub/w.jpg"));
    QStringList kept = ixp.xGetAllFiles(root(), nullptr, 55, QStringLiteral("jpg")).toStringList();
    // Extension matching ignores case and needs the whole extension, so ".JPG" matches and ".jpeg"
    // does not. Files in subfolders follow those in the top folder.
    EXPECT_EQ(kept, (QStringList{QString(), root() + "x.JPG", root() + "sub/w.jpg"}));
}

TEST_F(RecursiveListingTest, SymbolicLinkLoopsAreVisitedOnce)
{
    makeFile(QStringLiteral("a/file.txt"));
    // The "up" and "self" links point back into folders already visited, and "alias" is a second
    // way into "a". Folders are recognised by where they lead, so each is walked only once.
    ASSERT_EQ(::symlink("..", QFile::encodeName(root() + QStringLiteral("a/up")).constData()), 0);
    ASSERT_EQ(::symlink(".", QFile::encodeName(root() + QStringLiteral("a/self")).constData()), 0);
    ASSERT_EQ(::symlink("a", QFile::encodeName(root() + QStringLiteral("alias")).constData()), 0);

    QStringList folders;
    const QStringList files = ixp.xGetAllFiles(root(), &folders).toStringList();
    // The count includes the leading empty element plus "a/file.txt", found once.
    EXPECT_EQ(files.size(), 2);
    EXPECT_EQ(folders.size(), 2); // the start and one way into "a"
}

// A listing started from an event handler during a listing ends the running one.
TEST_F(ListingTest, ListingStartedFromAnEventHandlerStopsTheRunningOne)
{
    constexpr int FileCount = 400;
    for (int i = 0; i < FileCount; ++i)
        makeFile(QStringLiteral("big/f%1.dat").arg(i, 4, 10, QLatin1Char('0')), "x");
    makeFile(QStringLiteral("small/one.txt"));
    makeFile(QStringLiteral("small/two.txt"));

    QStringList inner;
    // The timer can only fire while the outer listing processes events. The inner listing then
    // runs to completion, and the outer one stops early.
    QTimer::singleShot(0, [&] { inner = ixp.GetAllFilesX(root() + QStringLiteral("small/")); });
    const QStringList outer = ixp.GetAllFilesX(root() + QStringLiteral("big/"));

    EXPECT_EQ(inner.size(), 2);
    EXPECT_LT(outer.size(), FileCount);
    // A listing that stopped early still returns only whole records.
    for (const QString& record : outer)
        EXPECT_EQ(fieldsOf(record).size(), 7) << record.toStdString();
    // Once nothing interrupts it, a fresh listing finds all 400 files.
    EXPECT_EQ(ixp.GetAllFilesX(root() + QStringLiteral("big/")).size(), FileCount);
}

TEST_F(ListingTest, TheEndOfAnObjectStopsTheRunningListing)
{
    for (int i = 0; i < 50; ++i)
        makeFile(QStringLiteral("f%1").arg(i), "x");
    auto* other = new IXPFiles;
    // Deleting any IXPFiles during a listing stops the running listing, even when it belongs to
    // another object, so the result is empty.
    QTimer::singleShot(0, [&] { delete other; });
    EXPECT_TRUE(ixp.GetAllFilesX(root()).isEmpty());

    // Also the object whose listing runs: the listing ends without touching it again.
    auto* running = new IXPFiles;
    // The deleted object is the one running the listing. The call still returns empty without
    // using the freed object.
    QTimer::singleShot(0, [&] { delete running; });
    EXPECT_TRUE(running->GetAllFilesX(root()).isEmpty());
}

TEST_F(ListingTest, ByReferenceArgumentsAreWrittenBackWhenCalledByName)
{
    makeFolder(QStringLiteral("sub"));
    makeFile(QStringLiteral("doc.txt"), "x");

    QStringList folders;
    QStringList files;
    // Called through the meta-object system, the QStringList& argument is written back, just as in
    // a direct call.
    ASSERT_TRUE(QMetaObject::invokeMethod(&ixp, "GetAllDirectories", Q_RETURN_ARG(QStringList, folders),
                                          Q_ARG(QString, root()), Q_ARG(QStringList&, files), Q_ARG(bool, false),
                                          Q_ARG(bool, true)));
    EXPECT_EQ(folders.size(), 1);
    EXPECT_EQ(files.size(), 1);

    QVariant all;
    QStringList visited;
    // A pointer argument receives the visited folders: the root and "sub/". The list returned
    // holds the empty element and "doc.txt".
    ASSERT_TRUE(QMetaObject::invokeMethod(&ixp, "xGetAllFiles", Q_RETURN_ARG(QVariant, all), Q_ARG(QString, root()),
                                          Q_ARG(QStringList*, &visited)));
    EXPECT_EQ(all.toStringList().size(), 2);
    EXPECT_EQ(visited, (QStringList{root(), root() + "sub/"}));

    QString date = QStringLiteral("unchanged");
    QString time;
    ASSERT_TRUE(QMetaObject::invokeMethod(&ixp, "zGetFileStampInfo", Q_ARG(QString, root() + "doc.txt"),
                                          Q_ARG(QString&, date), Q_ARG(QString&, time)));
    // The reference texts get the stamp formats: ten characters for "dd/MM/yyyy" and twelve for
    // "hh:mm:ss.zzz".
    EXPECT_EQ(date.size(), 10);
    EXPECT_EQ(time.size(), 12);

    QString value = QStringLiteral("stale");
    bool found = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(&ixp, "GetKeyValue", Q_RETURN_ARG(bool, found), Q_ARG(qint64, ClassesRoot),
                                          Q_ARG(QString, QStringLiteral("none")), Q_ARG(QString, QString()),
                                          Q_ARG(QString&, value)));
    // A missing key returns false and clears the value passed by reference instead of keeping
    // "stale".
    EXPECT_FALSE(found);
    EXPECT_TRUE(value.isEmpty());
}

} // namespace
