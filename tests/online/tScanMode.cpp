// Scan mode's queue: each scan checked at once against the collection and the queue, new ISBNs queued
// and saved after every scan.

#include "book/cBookData.h"
#include "online/cOnlineQuery.h"
#include "online/cScanMode.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

TEST(ScanQueue, EachScanSaysAtOnceWhatTheBookIs)
{
    auto root = TRootItem::New<TBookRoot>();
    auto* known = static_cast<TBook*>(root->Items->NewItem());
    known->Main().Title = "Measuring";
    known->ISBN = "9780306406157";
    QTemporaryDir folder;
    const QString path = folder.filePath("batchlist.txt");
    ASSERT_TRUE(SaveBatchList(path, {"0140286780"}));
    TScanQueue queue(*root, path);

    struct {
        TScanResult Scan;
        const char* Status;
    } scans[] = {
        {ReadBarcodeDigits("9780804429573"), "New"},
        {ReadBarcodeDigits("9780306406157"), "In collection: Measuring"},
        {ReadBarcodeDigits("0306406152"), "In collection: Measuring"},
        {ReadBarcodeDigits("9780804429573"), "Already queued"},
        {ReadBarcodeDigits("9780140286786"), "Already queued"},
        {ReadBarcodeDigits("4006381333931"), "Not an ISBN"},
        {ReadCueCatScan(".C3nZC3nZC3n2ChnWENz7DxnY.cGen.ENr7C3z0CNj3Dhj1EW."), "New"},
    };
    for (const auto& scan : scans) {
        EXPECT_EQ(queue.Add(scan.Scan).Status, scan.Status) << scan.Scan.Data.toStdString();
        // Saved with every scan: a crash loses nothing scanned.
        EXPECT_EQ(LoadBatchList(path), queue.Lines());
    }
    EXPECT_EQ(queue.Lines(), QStringList({"0140286780", "080442957X", "057114716X"}));
    // A CueCat reads the twelve digits before the check digit.
    EXPECT_EQ(queue.LastRead(), "978057114716: ISBN 057114716X");
    EXPECT_EQ(queue.AddTyped(" 978-0-306-40615-7 ").Status, "Not an ISBN");
    EXPECT_EQ(queue.AddTyped("9780306406157").Status, "In collection: Measuring");
    EXPECT_EQ(queue.Rows().size(), 9);
}

}  // namespace
