// The file lists other programs hand to Corvanta through the clipboard and
// drops (text/uri-list): their local files as stored paths, in their order.

#include "manager/UriList.h"
#include "platform/codepage/Cp1250.h"

#include <QMimeData>

#include <gtest/gtest.h>

TEST(UriList, AFileListGivesItsLocalFilesAsStoredPaths)
{
    struct Case {
        const char* what;
        QByteArray list;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        { "files in their order", "file:///tmp/b.tape\r\nfile:///tmp/A_Project\r\n", { "/tmp/b.tape", "/tmp/A_Project" } },
        { "comments and web addresses left out", "# dragged\r\nhttp://example.invalid/x.zot\r\nfile:///tmp/x.zot\r\n",
          { "/tmp/x.zot" } },
        { "Czech letters in the code page", "file:///tmp/Ve%C4%8Der.zpj\r\n", { platform::toCp1250(QString::fromUtf8("/tmp/Večer.zpj")) } },
        // The system would open such a name only up to its NUL: another file.
        { "a NUL in a name", "file:///tmp/x%00y.tape\r\nfile:///tmp/z.tape\r\n", { "/tmp/z.tape" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), c.list);
        EXPECT_EQ(manager::StoredFilesOfUriList(&data), c.files);
    }
    EXPECT_TRUE(manager::StoredFilesOfUriList(nullptr).empty());
}
