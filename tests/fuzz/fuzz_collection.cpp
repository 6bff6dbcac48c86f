// Feeds arbitrary bytes to the book collection loader, with its book, section and loan readers. Whatever
// the input, the load is whole or says it is not: a collection that loads saves to bytes that load to the
// same collection again, and a damaged one is reported with its file name dropped. Never a silent part.

#include "book/cBookData.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_collection: %s\n", what);
    std::abort();
}

// What the collection holds, whatever order the lists keep in memory: the XML of every book and every
// pick list's entries with their identities.
QByteArray Contents(TRootItem& root)
{
    QByteArray contents = root.WriteXMLText(root.Items.get(), QString(), false);
    const TLookupListInfoList& lists = root.MetaInfo->LookupLists;
    for (int i = 0; i < lists.Count(); ++i) {
        QStringList entries;
        for (TDataItem* entry : *lists.Row(i)->List)
            entries << QString::number(entry->GetID()) + QLatin1Char(' ') + entry->GetDisplayText();
        entries.sort();
        contents += entries.join(QLatin1Char('\n')).toUtf8();
    }
    return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_collection";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static std::unique_ptr<TBookRoot> root = TRootItem::New<TBookRoot>();
    static std::unique_ptr<TBookRoot> again = TRootItem::New<TBookRoot>();

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TLoadResult result = root->LoadFromBytes(bytes, QStringLiteral("fuzz.tmk"));
    switch (result.Status) {
    case TLoadResult::Loaded:
    case TLoadResult::Converted: {
        const QByteArray saved = root->SaveToBytes();
        if (again->LoadFromBytes(saved, QStringLiteral("again.tmk")).Status != TLoadResult::Loaded)
            Fail("a collection that loaded does not load again once saved");
        if (Contents(*again) != Contents(*root))
            Fail("a collection that loaded is not the same once saved and loaded again");
        break;
    }
    case TLoadResult::Salvaged:
        if (result.Message.isEmpty() || !root->FileName.isEmpty() || result.Recovered != root->Items->Count())
            Fail("damage was not reported, or the damaged file could still be saved over");
        root->SaveToBytes();
        break;
    case TLoadResult::Failed:
        if (result.Message.isEmpty())
            Fail("a file that cannot be opened gives no reason");
        break;
    default:
        Fail("a load from bytes cannot find no file");
    }
    return 0;
}
