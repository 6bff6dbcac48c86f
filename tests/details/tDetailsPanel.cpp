// The details panel and the full-size image window, driven as the main window will drive them.

#include "DetailsFixture.h"
#include "views/fDetails.h"
#include "views/fFullSizeImage.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTextBrowser>

namespace {

// Reads the page as the text browser named "htDetails" shows it, as plain text. The tests
// therefore compare what a reader sees: markup written into a title shows up as literal
// characters, not as formatting.
QString PageText(TfmDetails& panel) { return panel.findChild<QTextBrowser*>("htDetails")->toPlainText(); }

}  // namespace

// Each test opens a panel on a template file written into the fixture's folder. Every link the
// panel would open is collected instead of launched.
class DetailsPanelTest : public DetailsTest {
protected:
    // The URLs handed to the panel's opener, in the order they were handed over. A link that is
    // refused or ignored never appears here.
    QList<QUrl> Opened;
    std::unique_ptr<TfmDetails> Panel;

    // The opener is installed before anything can be clicked. The panel is sized and shown before
    // the root is set, so the first render already has a real widget size.
    void Open(const QString& templatePath)
    {
        Panel = std::make_unique<TfmDetails>(templatePath);
        Panel->SetUrlOpener([this](const QUrl& url) { Opened << url; });
        Panel->resize(400, 300);
        Panel->show();
        Panel->SetRoot(Root.get());
    }
};

// While collapsed, the panel shows nothing even after it is given an item. Expanding it renders
// that item. The title's tags, ampersand and quotes must come through as text.
TEST_F(DetailsPanelTest, ACollapsedPanelRendersNothingUntilExpanded)
{
    Open(Write("t.xsl", ProbeTemplate()));
    Panel->SetCollapsed(true);
    Panel->SetItem(Book);
    EXPECT_TRUE(PageText(*Panel).isEmpty());
    Panel->SetCollapsed(false);
    EXPECT_TRUE(PageText(*Panel).contains("[<b>Bold</b> & \"Co\"]"));
}

TEST_F(DetailsPanelTest, AnItemWhosePageCannotBeMadeNeverShowsAnothersPage)
{
    // The template aborts the transform only when the item's title contains "Broken". One item
    // then has no page, while the fixture's book still renders.
    Open(Write("t.xsl", ProbeTemplate(R"x(<xsl:if test="contains(//book/mainsection/title, 'Broken')">
      <xsl:message terminate="yes">no page for this one</xsl:message></xsl:if>)x")));
    Panel->SetItem(Book);
    ASSERT_TRUE(PageText(*Panel).contains("Bold"));
    // A new book from the root's item list, titled so that the template refuses it.
    auto* broken = static_cast<TBook*>(Root->Items->NewItem());
    broken->Main().Title = "Broken";
    Panel->SetItem(broken);
    // The page must be blank, not left over from the previous book. Going back to the book must
    // render it again.
    EXPECT_TRUE(PageText(*Panel).trimmed().isEmpty()) << qPrintable(PageText(*Panel));
    Panel->SetItem(Book);
    EXPECT_TRUE(PageText(*Panel).contains("Bold"));
}

TEST_F(DetailsPanelTest, ResizingRendersWithTheNewPageSize)
{
    Open(Write("t.xsl", ProbeTemplate()));
    Panel->SetItem(Book);
    const QString before = PageText(*Panel);
    // The regex accepts a width of 480 to 499 and a height of 330 to 349. So after the widget
    // grows to 500x350, the page reports a size a little under the widget's. processEvents
    // delivers the resize so the panel can render again.
    Panel->resize(500, 350);
    QApplication::processEvents();
    EXPECT_NE(PageText(*Panel), before);
    EXPECT_TRUE(PageText(*Panel).contains(QRegularExpression("size 4[89]\\dx3[34]\\d")))
        << PageText(*Panel).toStdString();
}

TEST_F(DetailsPanelTest, TemplateCommandsShowTheErrorPagesAndSkipTheSameTemplate)
{
    const QString path = Write("t.xsl", ProbeTemplate());
    Open(path);
    Panel->SetItem(Book);
    // The file changes on disk, but choosing the same path again returns false and keeps the old
    // page, so "edited" does not appear.
    Write("t.xsl", ProbeTemplate("<p>edited</p>"));
    EXPECT_FALSE(Panel->ChooseTemplate(path));
    EXPECT_FALSE(PageText(*Panel).contains("edited"));

    Write("t.xsl", "not a style sheet");
    // RefreshTemplate reads the file again whatever its path. Unreadable content and a missing
    // file each give their own fixed error page, naming the path.
    Panel->RefreshTemplate();
    EXPECT_EQ(PageText(*Panel), QStringLiteral("Error in stylesheet %1.\nInvalid content.").arg(path));
    QFile::remove(path);
    Panel->RefreshTemplate();
    EXPECT_EQ(PageText(*Panel), QStringLiteral("Error in stylesheet %1.\nFile not found.").arg(path));
}

TEST_F(DetailsPanelTest, LinksFollowTheLinkRules)
{
    Open(Write("t.xsl", ProbeTemplate()));
    // A relative link is dropped silently: it is not opened and it raises no question or error.
    Panel->OpenLink(QUrl("dummy.html"));
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_TRUE(Messages.Questions.isEmpty() && Messages.Errors.isEmpty());

    Panel->OpenLink(QUrl("https://example.org/"));
    EXPECT_EQ(Opened, QList<QUrl>{QUrl("https://example.org/")});

    Panel->OpenLink(QUrl::fromLocalFile(Path("notes.pdf")));  // asked, answered No
    EXPECT_EQ(Messages.Questions.size(), 1);
    // Queues a Yes for the next question, so the same PDF is now opened. The count of 2 is the
    // https link plus the PDF.
    Messages.Answers.push_back(TMessageAnswer::Yes);
    Panel->OpenLink(QUrl::fromLocalFile(Path("notes.pdf")));
    EXPECT_EQ(Opened.size(), 2);

    // A local program is refused outright with one error, and no question is asked.
    Panel->OpenLink(QUrl("file:///tmp/setup.exe"));
    EXPECT_EQ(Opened.size(), 2);
    EXPECT_EQ(Messages.Errors.size(), 1);
}

TEST_F(DetailsPanelTest, ADroppedPictureBecomesTheFrontCoverWithoutSaving)
{
    Open(Write("t.xsl", ProbeTemplate()));
    Panel->SetItem(Book);
    QList<std::pair<TDataItem*, bool>> reports;
    QObject::connect(Panel.get(), &TfmDetails::CoverDropped,
                     [&](TDataItem* item, bool changed) { reports << std::make_pair(item, changed); });

    // A text file is not a picture. Linking it leaves the front cover alone and clears the dropped
    // file, but still sends one report with changed false.
    const QString text = Write("notes.txt", "no picture");
    Panel->DropFiles({text}, {5, 5});
    Panel->LinkDroppedFile();
    EXPECT_NE(Book->GetFrontImage(), text);
    EXPECT_TRUE(Panel->DroppedFile().isEmpty());

    const QString picture = Picture("drop.png", 40, 60);
    // From a mixed drop, the picture is kept as the dropped file even though the text file comes
    // after it. Linking it sets the cover and reports changed true.
    Panel->DropFiles({picture, text}, {5, 5});
    EXPECT_EQ(Panel->DroppedFile(), picture);
    Panel->LinkDroppedFile();
    EXPECT_EQ(Book->GetFrontImage(), picture);
    EXPECT_EQ(reports, (QList<std::pair<TDataItem*, bool>>{{Book, false}, {Book, true}}));
}

TEST_F(DetailsPanelTest, SavingWritesThePageAndTheItemXml)
{
    Open(Write("t.xsl", ProbeTemplate()));
    Panel->SetItem(Book);
    ASSERT_TRUE(Panel->SaveAsHtml(Path("page.html")));
    ASSERT_TRUE(Panel->SaveAsXml(Path("item.xml")));
    QFile html(Path("page.html"));
    QFile xml(Path("item.xml"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly) && xml.open(QIODevice::ReadOnly));
    // The saved HTML keeps the title's tags escaped. The saved XML has the item's root element and
    // no stylesheet processing instruction.
    EXPECT_TRUE(html.readAll().contains("[&lt;b&gt;Bold&lt;/b&gt;"));
    const QByteArray xmlText = xml.readAll();
    EXPECT_TRUE(xmlText.contains("<bookinfo>") && !xmlText.contains("xml-stylesheet"));
}

TEST_F(DetailsPanelTest, TheFullSizeWindowShowsPathThenHeightByWidth)
{
    const QString picture = Picture("tall.png", 300, 450);
    TfmFullSizeImage window;
    window.resize(2000, 600);
    window.show();
    window.SetPicture(picture);
    // The status shows the path and then height by width: a 300-wide, 450-tall picture reads
    // "(450x300)".
    EXPECT_EQ(window.StatusText(), picture + " (450x300)");

    window.resize(200, 300);
    QApplication::processEvents();
    // At 200 pixels wide the path is elided with an ellipsis, while the size suffix stays whole at
    // the end.
    EXPECT_TRUE(window.StatusText().contains(QChar(0x2026))) << window.StatusText().toStdString();
    EXPECT_TRUE(window.StatusText().endsWith(" (450x300)"));

    window.hide();
    // Hiding the window drops its picture. Asking for a missing file sets no picture and reports
    // exactly one error with the file's path.
    EXPECT_TRUE(window.Picture().isEmpty());
    window.show();
    window.SetPicture(Path("missing.png"));
    EXPECT_TRUE(window.Picture().isEmpty());
    ASSERT_EQ(Messages.Errors.size(), 1);
    EXPECT_EQ(Messages.Errors[0],
              QStringLiteral("Image file %1 cannot be found; please verify its file path and "
                             "name.")
                  .arg(Path("missing.png")));
}

// Every case fits the picture into the area less 2 pixels each way. For 300x450 in 202x602, the
// free space is 200x600. The width ratio 200/300 is smaller than 600/450, so it wins and gives
// 200x300. For 602x302, the free space is 600x300, the height ratio 300/450 wins, and the result
// is 200x300 again. A 0x0 picture stays 0x0.
TEST(FullSizeImage, ThePictureFitsTheFreeAreaKeepingItsShape)
{
    const struct {
        QSize picture, area, fitted;
    } cases[] = {
        {{300, 450}, {202, 602}, {200, 300}},  // width decides
        {{300, 450}, {602, 302}, {200, 300}},  // height decides
        {{400, 400}, {102, 102}, {100, 100}},  // square
        {{0, 0}, {100, 100}, {0, 0}},          // no picture
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfmFullSizeImage::FitSize(c.picture, c.area), c.fitted);
}
