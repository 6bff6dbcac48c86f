/*
 * Test fixture for the details page tests: SetUp installs a recording messenger and builds one
 * fully filled book in a fresh collection, and TearDown removes the messenger again. Write and
 * Picture put files below a temporary folder, making any missing subfolders, and return their
 * paths. ProbeTemplate yields an XSL stylesheet that prints the main title in brackets and the
 * page size it was given, with optional extra markup inside the body. Book points into Root, so it
 * is valid only while Root lives and only after SetUp has run.
 */
#pragma once
// A book collection with one fully catalogued book (cover picture, credits in several roles, series,
// sections and a loan) whose title holds markup, and a scratch folder for templates and pictures.

#include "book/cBookData.h"
#include "platform/Messenger.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class DetailsTest : public ::testing::Test {
protected:
    // Records the errors and questions shown and hands out queued answers.
    TRecordingMessenger Messages;
    QTemporaryDir Dir;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();
    TBook* Book = nullptr;

    void SetUp() override
    {
        // The messenger is installed before the book is built, so any message shown while building
        // is recorded too.
        SetMessenger(&Messages);
        Book = FullBook();
    }
    // The messenger is unset so no later code reaches Messages after the fixture is gone.
    void TearDown() override { SetMessenger(nullptr); }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // A file that cannot be opened is recorded as a failure, but its path is still returned.
    QString Write(const QString& name, const QByteArray& text) const
    {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // A picture `width` wide and `height` high.
    QString Picture(const QString& name, int width, int height, QRgb colour = qRgb(40, 90, 160)) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // A template that shows the title and the page size it was given.
    static QByteArray ProbeTemplate(const QByteArray& extra = {})
    {
        // extra goes into the body after the size paragraph; value-of writes the title as text, so
        // markup in it must come out escaped.
        return R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html"/>
  <xsl:param name="pagewidth"/><xsl:param name="pageheight"/>
  <xsl:template match="/"><html><body>
    <p>[<xsl:value-of select="//book/mainsection/title"/>]</p>
    <p>size <xsl:value-of select="$pagewidth"/>x<xsl:value-of select="$pageheight"/></p>)"
               + extra + R"(
  </body></html></xsl:template>
</xsl:stylesheet>)";
    }

private:
    TBook* FullBook()
    {
        // Finds or adds a named entry in one of the root's lookup lists.
        auto entry = [&](const char* list, const QString& name) { return Root->List(list)->FindOrAdd(name); };
        auto* book = static_cast<TBook*>(Root->Items->NewItem());
        TBookSection& main = book->Main();
        // Markup, an ampersand and quotes in the title test the escaping of item text.
        main.Title = "<b>Bold</b> & \"Co\"";
        main.SubTitle = "There and Back Again";
        main.Plot = "A dragon.";
        main.EditRare().Notes = "Signed";
        main.Rating = 9;
        main.PageCount = 310;
        main.Series = entry("Series", "Middle-earth");
        main.Credits.AddCredit(bfAuthor, Root->LookupListForFieldID(bfAuthor)->FindOrAdd("J.R.R. Tolkien"));
        main.Credits.AddCredit(bfEditor, Root->LookupListForFieldID(bfEditor)->FindOrAdd("Douglas Anderson"));
        main.EditOriginal().OriginalTitle = "Orig Title";
        // The cover is a real 300 by 450 picture in the Images subfolder.
        book->FrontCover = Picture("Images/cover.png", 300, 450);
        book->URL = "https://example.org/hobbit";
        book->ISBN = "9780261102217";
        book->Publisher = entry("Publisher", "Allen & Unwin");
        book->PublicationDate.Year = entry("Year", "1995");
        book->Condition = entry("Condition", "Fine");
        book->Location = entry("Location", "Shelf 3");
        book->Genres.Add(entry("Genre", "Fantasy"));
        for (const char* title : {"Chapter One", "Chapter Two"}) {
            auto* section = static_cast<TBookSection*>(book->Sections->NewItem());
            section->Title = title;
            // Each section has its own author, named after its chapter.
            section->Credits.AddCredit(bfAuthor, entry("Author", QStringLiteral("Writer of %1").arg(title)));
        }
        // The loan points at the book and the book at the loan as its current one.
        auto* loan = static_cast<TLoanInfo*>(Root->Loans->NewItem());
        loan->SetItem(book);
        book->CurrentLoan = loan;
        loan->LoanedTo = Root->LoanPersons->FindOrAdd("Ann Reader");
        loan->LoanDate = 45000;
        return book;
    }
};
