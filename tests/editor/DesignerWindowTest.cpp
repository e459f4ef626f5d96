#include "editor/ScBox.h"
#include "editor/UserAction.h"
#include "editor/objDlg.h"
#include "editor/wrightmain.h"
#include "tests/support/Pictures.h"

#include <QApplication>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

TEST(DesignerWindow, OnlyTheExactFirstArgumentDesigningOpensIt)
{
    struct Case {
        QStringList arguments;
        bool opens;
    };
    const Case cases[] = {
        { { "snipwright", "designing" }, true },
        { { "snipwright", "designing", "film.zpj" }, true },
        { { "snipwright", "Designing" }, false },
        { { "snipwright", "DESIGNING" }, false },
        { { "snipwright", "designing " }, false },
        { { "snipwright", "film.zpj", "designing" }, false },
        { { "snipwright", "" }, false },
        { { "snipwright" }, false },
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TForm3> designer = OpenDesignerWhenAsked(c.arguments);
        EXPECT_EQ(designer != nullptr, c.opens) << c.arguments.join(' ').toStdString();
        if (designer) {
            EXPECT_TRUE(designer->isVisible());
            EXPECT_FALSE(designer->testAttribute(Qt::WA_QuitOnClose)) << "the main window ends the program";
        }
    }
}

TEST(DesignerWindow, StartedWithDesigningShowsBesideTheMainWindow)
{
    // As the program starts: the designer first, then the main window on
    // the same first argument.
    const QStringList arguments = { "snipwright", "designing" };
    // The main window says that nothing will be saved; a message box would
    // wait for a click here.
    QStringList messages;
    SetErrorMessageHook([&](QWidget*, const QString& text) { messages << text; });
    std::unique_ptr<TForm3> designer = OpenDesignerWhenAsked(arguments);
    {
        Treelsmith main(arguments.value(1));
        main.show();
        ASSERT_NE(designer, nullptr);
        EXPECT_TRUE(designer->isWindow());
        EXPECT_EQ(designer->parentWidget(), nullptr);
        EXPECT_TRUE(designer->isVisible());
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the designer is not modal";

        const QImage left = main.grab().toImage();
        const QImage right = designer->grab().toImage();
        QImage both(left.width() + 16 + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
        both.fill(Qt::darkGray);
        QPainter p(&both);
        p.drawImage(0, 0, left);
        p.drawImage(left.width() + 16, 0, right);
        p.end();
        testsupport::savePicture(both, "designer_beside_snipwright");
    }
    designer.reset();
    SetErrorMessageHook({});
    EXPECT_EQ(messages.size(), 1);
}

TEST(DesignerWindow, HoldsItsPagesFieldsAndAHiddenBox)
{
    TForm3 form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form3"));
    EXPECT_EQ(form.size(), QSize(405, 203));
    EXPECT_EQ(form.Panel1->geometry(), QRect(0, 0, 129, 203));
    EXPECT_EQ(form.PageControl1->count(), 3);
    EXPECT_EQ(form.PageControl1->widget(1), form.TabSheet2);
    EXPECT_EQ(form.Potenciometr1->Min(), 0);
    EXPECT_EQ(form.Potenciometr1->Max(), 100);
    EXPECT_EQ(form.Potenciometr1->Position(), 20);
    EXPECT_TRUE(form.Potenciometr1->isVisible());
    EXPECT_TRUE(form.TrackBar1->isVisible());

    EXPECT_EQ(form.ScB->PtSize(), 8);
    EXPECT_EQ(form.ScB->Mode(), ptnone);
    EXPECT_FALSE(form.ScB->Active());
    EXPECT_GE(form.ScB->x(), form.Panel1->width()) << "the box lies beyond what its panel shows";
    EXPECT_EQ(form.QjButtonDesigner1.Owner(), &form);
    EXPECT_EQ(form.QjButtonDesigner1.TextColor(), 0u);
    EXPECT_EQ(form.QjButtonDesigner1.GlyphX(), 0);
}

TEST(DesignerWindow, WithoutATargetTheWindowEditsNothing)
{
    TForm3 form;
    form.show();
    auto* spare = new QWidget(form.Panel1);
    spare->setGeometry(300, 300, 10, 10);
    const QRect box = form.ScB->geometry();

    // The box still drags, but the fields do not follow it.
    const QPoint inside = form.ScB->rect().center();
    QTest::mousePress(form.ScB, Qt::LeftButton, {}, inside);
    QTest::mouseMove(form.ScB, inside + QPoint(30, 20));
    QTest::mouseRelease(form.ScB, Qt::LeftButton, {}, inside + QPoint(30, 20));
    EXPECT_NE(form.ScB->geometry(), box);
    for (QSpinBox* field : { form.posx, form.posy, form.posw, form.posh })
        EXPECT_EQ(field->value(), 0);

    // Fields typed in move no control.
    form.posx->setValue(12);
    form.posy->setValue(34);
    EXPECT_EQ(form.ScB->lcontrol(), nullptr);
    EXPECT_EQ(spare->geometry(), QRect(300, 300, 10, 10));
}
