/*
 * Gives each edit test a fresh book root and a recording messenger that collects questions and
 * hands out queued answers. The helpers build books, sections and a loan directly on the root's
 * lists. Titles reads the main titles back in collection order so tests can compare outcomes.
 */
#pragma once
// A small book collection for the tests of the edit rules: a few books with persons, sections and a loan.

#include "book/cBookData.h"
#include "platform/Messenger.h"

#include <gtest/gtest.h>

class EditTest : public ::testing::Test {
protected:
    TRecordingMessenger Messages;
    std::unique_ptr<TBookRoot> Root = TRootItem::New<TBookRoot>();

    void SetUp() override { SetMessenger(&Messages); }
    // Cleared again so no later test reaches this fixture's messenger once it is destroyed.
    void TearDown() override { SetMessenger(nullptr); }

    TLookupList& List(const char* caption) const { return *Root->List(caption); }
    TLookupItem* Entry(const char* caption, const QString& name) const { return List(caption).FindOrAdd(name); }

    TBook* NewBook(const QString& title)
    {
        auto* book = static_cast<TBook*>(Root->Items->NewItem());
        book->MainSection->Title = title;
        book->GetID();
        return book;
    }
    TSection* NewSection(TBook* book, const QString& title)
    {
        auto* section = static_cast<TSection*>(book->Sections->NewItem());
        section->Title = title;
        return section;
    }
    TLoanInfo* Lend(TBook* book)
    {
        auto* loan = static_cast<TLoanInfo*>(Root->Loans->NewItem());
        loan->SetItem(book);
        loan->LoanedTo = Root->LoanPersons->FindOrAdd("Ann");
        loan->LoanDate = 45000;
        // Both sides of the link are set, so the loan points at the book and the book points at
        // its loan.
        book->CurrentLoan = loan;
        return loan;
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (int i = 0; i < Root->Books().Count(); ++i)
            titles << Root->Books().Book(i)->Main().Title;
        return titles;
    }
};
