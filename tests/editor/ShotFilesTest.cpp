// Shot files that other programs hand to the film editor as a file list
// (text/uri-list): the local files it names, in their order.

#include "editor/ShotFiles.h"

#include <QMimeData>

#include <gtest/gtest.h>

TEST(ShotFiles, AFileListGivesItsLocalFiles)
{
    struct Case {
        const char* what;
        QByteArray list;
        QStringList files;
    };
    const Case cases[] = {
        { "files in their order", "file:///tmp/b.tape\r\nfile:///tmp/a%20b.tape\r\n", { "/tmp/b.tape", "/tmp/a b.tape" } },
        { "comments and web addresses left out", "# dragged\r\nhttp://example.invalid/x.tape\r\nfile:///tmp/x.tape\r\n",
          { "/tmp/x.tape" } },
        { "Czech letters", "file:///tmp/Ve%C4%8Der.tape\r\n", { QString::fromUtf8("/tmp/Večer.tape") } },
        { "a path cleaned", "file:///tmp//Les_Shot/../x.tape\r\n", { "/tmp/x.tape" } },
        // The system would open such a name only up to its NUL: another file.
        { "a NUL in a name", "file:///tmp/x%00y.tape\r\nfile:///tmp/z.tape\r\n", { "/tmp/z.tape" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), c.list);
        EXPECT_EQ(LocalFilesOf(&data), c.files);
    }
    EXPECT_TRUE(LocalFilesOf(nullptr).isEmpty());
}
