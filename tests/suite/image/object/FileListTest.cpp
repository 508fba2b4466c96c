/*
 * Covers clsImageMMX's helpers that take file lists from drag-and-drop data and from the
 * clipboard; both keep only local files and leave non-ASCII names intact.
 */
#include <zeltwerk2010/clsImageMMX.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

TEST(FileLists, DroppedDataKeepsItsLocalFiles)
{
    clsImageMMX image;
    // A null pointer and data with no URLs both give false.
    EXPECT_FALSE(image.GetDroppedFileNames(nullptr));
    QMimeData text;
    text.setText("no files");
    EXPECT_FALSE(image.GetDroppedFileNames(&text));

    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile("/tmp/perché.png"), QUrl("https://example.org/x.png"),
                  QUrl::fromLocalFile("/tmp/b.gif")});
    // The data's URL list is rewritten in place: the web address is dropped and the local files
    // keep their order.
    ASSERT_TRUE(image.GetDroppedFileNames(&drop));
    ASSERT_EQ(drop.urls().size(), 2);
    EXPECT_EQ(drop.urls()[0].toLocalFile(), QStringLiteral("/tmp/perché.png"));
    EXPECT_EQ(drop.urls()[1].toLocalFile(), QStringLiteral("/tmp/b.gif"));
}

TEST(FileLists, PastedFilesComeFromTheClipboard)
{
    clsImageMMX image;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/ü.bmp")});
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    QStringList files;
    // Returns the number of local paths it put in the list.
    ASSERT_EQ(image.GetPastedFileNames(files), 2);
    EXPECT_EQ(files, QStringList({"/tmp/a.png", QStringLiteral("/tmp/ü.bmp")}));

    QGuiApplication::clipboard()->setText("plain text");
    files.clear();
    // Plain text on the clipboard gives 0 and leaves the list empty.
    EXPECT_EQ(image.GetPastedFileNames(files), 0);
    EXPECT_TRUE(files.isEmpty());
}
